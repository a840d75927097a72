# Build speed for the sanitized debug build that ./test makes.

# The Qt and test headers, parsed once per target instead of once per file:
# most of a sanitized debug build's time went into reading them again.
option(VEMO_PCH "Precompile the Qt and test headers" ON)

set(VEMO_PCH_CORE <QtCore/QByteArray> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash> <QtCore/QList> <QtCore/QObject>
    <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <functional> <memory> <optional> <string> <vector>)
set(VEMO_PCH_PAINT <QtGui/QImage> <QtGui/QPainter>)
set(VEMO_PCH_WIDGETS ${VEMO_PCH_PAINT} <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QWidget>)

function(vemo_precompile)
    cmake_parse_arguments(PCH "" "" "TARGETS;HEADERS" ${ARGN})
    foreach(target ${PCH_TARGETS})
        if(TARGET ${target})
            if(VEMO_PCH)
                target_precompile_headers(${target} PRIVATE ${PCH_HEADERS})
            endif()
            set_property(GLOBAL APPEND PROPERTY VEMO_SPEED_TARGETS ${target})
        endif()
    endforeach()
endfunction()

vemo_precompile(TARGETS vemo_util vemo_platform vemo_platform_channel vemo_search vemo_archive vemo-find
                HEADERS ${VEMO_PCH_CORE})
vemo_precompile(TARGETS vemo_metafile HEADERS ${VEMO_PCH_CORE} ${VEMO_PCH_PAINT})
vemo_precompile(TARGETS vemo_platform_gui vemo_controls vemo_viewer vemo_ui HEADERS ${VEMO_PCH_CORE} ${VEMO_PCH_WIDGETS})
if(VEMO_TESTS)
    vemo_precompile(TARGETS vemo_test_support vemo_util_tests search_tests archive_tests filter_tests
                    HEADERS ${VEMO_PCH_CORE} <gtest/gtest.h>)
    vemo_precompile(TARGETS metafile_tests HEADERS ${VEMO_PCH_CORE} ${VEMO_PCH_PAINT} <gtest/gtest.h>)
    vemo_precompile(TARGETS vemo_app_tests vemo_viewer_tests vemo_media_test_support vemo_media_tests vemo_sound_tests
                    HEADERS ${VEMO_PCH_CORE} ${VEMO_PCH_WIDGETS} <gtest/gtest.h> <QtTest/QTest>)
endif()

# Files compiled together in batches: a debug build generates the same inline
# Qt and GoogleTest code once per batch instead of once per file. Files whose
# file-local helpers share names with a neighbour's are compiled alone.
option(VEMO_UNITY "Compile sources in batches" ON)
if(VEMO_UNITY)
    get_property(VEMO_TARGETS GLOBAL PROPERTY VEMO_SPEED_TARGETS)
    foreach(target ${VEMO_TARGETS})
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endforeach()
    # Local helpers of the same name as a neighbour's:
    set(VEMO_UNITY_ALONE
        "src/app/frmSearchParty.cpp|vemo_ui"
        "tests/archivers/plugin/Plugin.cpp|archivers_plugin_tests"
        "tests/filter/EntryTestsTest.cpp|filter_tests"
        "tests/search/VemoFindTest.cpp|search_tests"
        "tests/viewer/metafile/MetafileWmfTest.cpp|metafile_tests")
    # Classes over a file's anonymous types, which GCC takes for a header's
    # once the file is part of a batch:
    list(APPEND VEMO_UNITY_ALONE
        "src/platform/LocalTime.cpp|vemo_platform"
        "src/search/ReadAhead.cpp|vemo_search"
        "tests/app/FindListModelTest.cpp|vemo_app_tests")
    foreach(entry ${VEMO_UNITY_ALONE})
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 file)
        list(GET parts 1 target)
        if(TARGET ${target})
            set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                         PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endif()
