# Include roots per layer. Every layer includes its headers by layer path
# ("platform/DirListing.h"); instead of all of src/, each layer's include root
# is a folder of links in the build tree holding only its own headers and
# those of the layers it may use, so a header of a higher layer does not
# compile there.
set(VEMO_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

# vemo_layer(TARGET FOLDER... ): TARGET sees the headers of these folders of
# src/ (a folder's subfolders are layers of their own and not included).
function(vemo_layer target)
    set(root ${VEMO_LAYER_ROOTS}/${target})
    file(REMOVE_RECURSE ${root})
    foreach(folder IN LISTS ARGN)
        if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder})
            message(FATAL_ERROR "vemo_layer(${target}): no folder src/${folder}")
        endif()
        file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
        file(MAKE_DIRECTORY ${root}/${folder})
        foreach(header IN LISTS headers)
            get_filename_component(name ${header} NAME)
            file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
        endforeach()
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# vemo_layer_check(TARGET HEADER ALLOWED): configure fails unless a file that
# includes HEADER compiles against TARGET's include root exactly when ALLOWED
# is true, so the roots keep doing what they are for.
function(vemo_layer_check target header allowed)
    get_target_property(qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    # Compiled only: the layer's code is not linked in.
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    string(MAKE_C_IDENTIFIER "${target}_${header}" id)
    set(source ${CMAKE_BINARY_DIR}/layer-checks/${id}.cpp)
    file(WRITE ${source} "#include \"${header}\"\n")
    try_compile(compiled ${CMAKE_BINARY_DIR}/layer-checks/${id} SOURCES ${source}
                CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${VEMO_LAYER_ROOTS}/${target};${qt_includes}"
                CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON
                OUTPUT_VARIABLE output NO_CACHE)
    if(allowed AND NOT compiled)
        message(FATAL_ERROR "Layer check: ${target} should reach ${header}:\n${output}")
    elseif(NOT allowed AND compiled)
        message(FATAL_ERROR "Layer check: ${target} reaches ${header}, a header above it")
    endif()
endfunction()
