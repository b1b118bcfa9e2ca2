# The Windows build's ZIP: `cpack -G ZIP` in the build tree writes
# Whereabouts-<version>-win32.zip (x86) or -win64.zip (x64), holding what
# `cmake --install` puts into a prefix (bin\ with the DLLs, the programs and
# TelCodeData\, include\, lib\ with the import libraries, the .def files,
# pkg-config and CMake files), at the archive's top, and beside
# them the README with its pages in docs\ (docs/CMakeLists.txt) and where
# the bundled data comes from, with its licence (the Apache License 2.0 text
# as Debian ships it).
install(FILES data/README.md DESTINATION . RENAME TelCodeData-README.md)
install(FILES data/LICENSE-Apache-2.0.txt DESTINATION . RENAME TelCodeData-LICENSE.txt)

set(CPACK_PACKAGE_NAME Whereabouts)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WHEREABOUTS_WINDOWS_ARCH STREQUAL "x86")
  set(WHEREABOUTS_ZIP_ARCH win32)
else()
  set(WHEREABOUTS_ZIP_ARCH win64)
endif()
set(CPACK_PACKAGE_FILE_NAME Whereabouts-${PROJECT_VERSION}-${WHEREABOUTS_ZIP_ARCH})
# The programs and DLLs are shipped stripped; the build tree keeps them
# with their debug information.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
