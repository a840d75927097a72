# Run by CPack after it installed the package's tree: Debian wants manual
# pages compressed, while a plain install keeps them as they are.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1"
                        "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/share/man/man1/*.1")
find_program(gzip_program gzip REQUIRED)
foreach(page ${pages})
    execute_process(COMMAND ${gzip_program} -9nf ${page} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${page}")
    endif()
endforeach()
