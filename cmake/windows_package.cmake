# The Windows build's ZIP: `cpack -G ZIP` in the build tree writes
# Whereabouts-<version>-win32.zip holding what `cmake --install` puts into a
# prefix (bin\ with the DLL, the programs and TelCodeData\, include\, lib\
# with the import libraries and the .def), at the archive's top, and beside
# them the README and where the bundled data comes from, with its licence
# (the Apache License 2.0 text as Debian ships it).
install(FILES README.md DESTINATION .)
install(FILES data/README.md DESTINATION . RENAME TelCodeData-README.md)
install(FILES data/LICENSE-Apache-2.0.txt DESTINATION . RENAME TelCodeData-LICENSE.txt)

set(CPACK_PACKAGE_NAME Whereabouts)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Whereabouts-${PROJECT_VERSION}-win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
