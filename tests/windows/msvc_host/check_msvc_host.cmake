# Builds the MSVC-style host against the tree PREFIX as hosts get it
# (PREFIX/include/whereabouts.h, PREFIX/lib/Whereabouts.lib): compiled by
# CLANG for the MSVC target of ARCH (x86, x64) and linked by LLD_LINK with
# no default library (and /safeseh on x86), KERNEL32 through an import
# library made by LLVM_DLLTOOL (msvc_target.cmake). The host lands in
# PREFIX/bin beside the DLL and the data set and must import the
# undecorated GetWhereabouts from Whereabouts.dll. With RUN, it must also
# print the README's answers (run through LAUNCHER).
# With INSTALL_BUILD given, that build tree is first installed into PREFIX.
include(${CMAKE_CURRENT_LIST_DIR}/../pe_file.cmake)
if(INSTALL_BUILD)
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${INSTALL_BUILD} --prefix ${PREFIX}
    OUTPUT_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
  endif()
endif()
set(work ${PREFIX}/../msvc-host-objects)
file(REMOVE_RECURSE ${work})
include(${CMAKE_CURRENT_LIST_DIR}/msvc_target.cmake)
msvc_target(${work})
foreach(step
    "${CLANG};--target=${msvc_triple};-ffreestanding;-fno-stack-protector;-O2;-Wall;-Werror;-I${PREFIX}/include;-c;${CMAKE_CURRENT_LIST_DIR}/msvc_host.c;-o;${work}/msvc_host.obj"
    "${LLD_LINK};/nologo;${msvc_link_options};/nodefaultlib;/entry:HostMain;/subsystem:console;/out:${PREFIX}/bin/msvc_host.exe;${work}/msvc_host.obj;${PREFIX}/lib/Whereabouts.lib;${work}/kernel32.lib")
  execute_process(COMMAND ${step} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${step}\n${out}")
  endif()
endforeach()
pe_expect_format(${PREFIX}/bin/msvc_host.exe)
pe_expect_imports(${PREFIX}/bin/msvc_host.exe Whereabouts.dll GetWhereabouts)
if(RUN)
  set(COMMAND ${LAUNCHER} ${PREFIX}/bin/msvc_host.exe)
  include(${CMAKE_CURRENT_LIST_DIR}/../../command/check_readme_example.cmake)
endif()
