# Builds the MSVC-style host against the tree PREFIX as hosts get it
# (PREFIX/include/whereabouts.h, PREFIX/lib/Whereabouts.lib): compiled by
# CLANG for i686-pc-windows-msvc and linked by LLD_LINK with /safeseh and no
# default library, KERNEL32 through an import library made by LLVM_DLLTOOL
# from kernel32.def. The host lands in PREFIX/bin beside the DLL and the
# data set and must print the README's answers (run through LAUNCHER).
# With BUILD given, the build tree BUILD is first installed into PREFIX.
if(BUILD)
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    OUTPUT_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
  endif()
endif()
set(work ${PREFIX}/../msvc-host-objects)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
foreach(step
    "${LLVM_DLLTOOL};-m;i386;-k;-d;${CMAKE_CURRENT_LIST_DIR}/kernel32.def;-l;${work}/kernel32.lib"
    "${CLANG};--target=i686-pc-windows-msvc;-ffreestanding;-fno-stack-protector;-O2;-Wall;-Werror;-I${PREFIX}/include;-c;${CMAKE_CURRENT_LIST_DIR}/msvc_host.c;-o;${work}/msvc_host.obj"
    "${LLD_LINK};/nologo;/safeseh;/nodefaultlib;/entry:HostMain;/subsystem:console;/out:${PREFIX}/bin/msvc_host.exe;${work}/msvc_host.obj;${PREFIX}/lib/Whereabouts.lib;${work}/kernel32.lib")
  execute_process(COMMAND ${step} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${step}\n${out}")
  endif()
endforeach()
set(COMMAND ${LAUNCHER} ${PREFIX}/bin/msvc_host.exe)
include(${CMAKE_CURRENT_LIST_DIR}/../../command/check_readme_example.cmake)
