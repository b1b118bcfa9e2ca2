#!/bin/sh
# Linker launcher of Whereabouts.dll:
#   link_with_win32_threads.sh POSIX_DRIVER WIN32_DRIVER COMMAND...
# runs COMMAND with the compiler driver of the win32 thread model in place
# of the posix one, so that the DLL links the C++ runtime built on Win32
# threads and no pthread emulation; any other command runs as it is.
posix=$1 win32=$2
shift 2
if [ "$1" = "$posix" ]; then
  shift
  exec "$win32" "$@"
fi
exec "$@"
