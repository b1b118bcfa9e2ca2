# What the two Windows toolchain files share: Debian's mingw-w64 compilers
# for WHEREABOUTS_MINGW_TRIPLET, the test programs run under wine, and
# libraries and headers taken from the mingw tree only. Programs and tests
# use the -posix thread model (std::thread); the DLLs are linked by the
# -win32 one, so that they carry no pthread emulation
# (cmake/windows_library.cmake).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${WHEREABOUTS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WHEREABOUTS_MINGW_TRIPLET}-g++-posix)
set(WHEREABOUTS_WIN32_THREADS_CXX ${WHEREABOUTS_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${WHEREABOUTS_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${WHEREABOUTS_MINGW_TRIPLET}-dlltool)
set(CMAKE_OBJDUMP ${WHEREABOUTS_MINGW_TRIPLET}-objdump)
set(CMAKE_OBJCOPY ${WHEREABOUTS_MINGW_TRIPLET}-objcopy)
set(CMAKE_STRIP ${WHEREABOUTS_MINGW_TRIPLET}-strip)

# Test programs run under wine (tests/windows/wine_tests.cmake gives them
# the build tree's own prefix).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Look for libraries and headers in the mingw tree only, never among the
# host's amd64 packages; programs run at build time come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WHEREABOUTS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
