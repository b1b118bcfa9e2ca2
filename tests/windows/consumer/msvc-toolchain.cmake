# The MSVC toolchain as a consumer on this machine has it: clang for the
# MSVC target TARGET (i686-pc-windows-msvc, x86_64-pc-windows-msvc) linking
# through lld-link. There is no Windows SDK here, so the compiler is not
# asked to link a test program and no default library is linked.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${CLANG})
set(CMAKE_C_COMPILER_TARGET ${TARGET})
set(CMAKE_C_COMPILER_WORKS ON)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Wl,/nodefaultlib")
