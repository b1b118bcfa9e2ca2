# The MSVC target of ARCH (x86, x64) for the CRT-free host msvc_host.c:
# msvc_target sets msvc_triple, msvc_link_options (lld-link options) and
# makes the import library of the KERNEL32 functions the host calls
# (kernel32.def) in folder, with LLVM_DLLTOOL, as folder/kernel32.lib.
function(msvc_target folder)
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/kernel32.def kernel32)
  if(ARCH STREQUAL "x86")
    set(msvc_triple i686-pc-windows-msvc PARENT_SCOPE)
    set(machine i386)
    set(msvc_link_options /safeseh /machine:x86 PARENT_SCOPE)
  else()
    # One calling convention, no decorated names.
    string(REGEX REPLACE "@[0-9]+" "" kernel32 "${kernel32}")
    set(msvc_triple x86_64-pc-windows-msvc PARENT_SCOPE)
    set(machine i386:x86-64)
    set(msvc_link_options /machine:x64 PARENT_SCOPE)
  endif()
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/kernel32.def "${kernel32}")
  execute_process(COMMAND ${LLVM_DLLTOOL} -m ${machine} -k -d ${folder}/kernel32.def -l ${folder}/kernel32.lib
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${LLVM_DLLTOOL} failed on kernel32.def:\n${out}")
  endif()
endfunction()
