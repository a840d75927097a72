# The Debian package, made by `cpack -G DEB` from an installed tree. Its
# library dependencies come from dpkg-shlibdeps; the manual pages are
# compressed in the package's tree only (see DebianManPages.cmake).
set(CPACK_PACKAGE_NAME vemo-search)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vemo Search developers")
set(CPACK_PACKAGE_CONTACT "${VEMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file search by name and contents, also inside archives")
set(CPACK_PACKAGE_DESCRIPTION
    "Vemo Search walks a folder tree on the spot and lists every folder, file\n"
    "and archive entry whose name matches a wildcard pattern, optionally only\n"
    "files that contain a text, in a sortable list with size, attributes and\n"
    "times. It looks inside LZH, ZIP, CAB, ARJ, TAR-family and RAR archives,\n"
    "previews pictures, text, sound and video, and opens results with the\n"
    "desktop's programs. Its user interface is in Japanese.\n"
    "\n"
    "The command vemo-find runs the same search without a window.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vemo-search)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/vemosearch/vemo-search")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ARJ archives are unpacked by arj(1), old ZIP and RAR methods by 7z and
# unar; results open with the program GIO finds for their type in the shared
# MIME database; the window layout expects the IPA fonts' metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "arj, unar, p7zip-full, shared-mime-info, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianManPages.cmake)

include(CPack)
