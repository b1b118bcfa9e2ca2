# Cross build of the 32-bit Windows DLL and its programs with Debian's
# mingw-w64, tested under wine. Programs and tests use the -posix thread
# model (std::thread); Whereabouts.dll is linked by the -win32 one, so that
# it carries no pthread emulation (cmake/windows_library.cmake).
#   cmake -S . -B build-win32 --toolchain cmake/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(WHEREABOUTS_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${WHEREABOUTS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WHEREABOUTS_MINGW_TRIPLET}-g++-posix)
set(WHEREABOUTS_WIN32_THREADS_CXX ${WHEREABOUTS_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${WHEREABOUTS_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${WHEREABOUTS_MINGW_TRIPLET}-dlltool)
set(CMAKE_OBJDUMP ${WHEREABOUTS_MINGW_TRIPLET}-objdump)

# Test programs run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Look for libraries and headers in the mingw tree only, never among the
# host's amd64 packages; programs run at build time come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WHEREABOUTS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
