# Fails unless the PE file LIBRARY is of the format FORMAT (pei-i386 for
# x86, pei-x86-64 for x64), exports exactly the undecorated names EXPORTS
# (a list, its items separated by EXPORTS_SEPARATOR when that is given;
# default GetWhereabouts), and imports from system DLLs only (no runtime DLL
# of the compiler that would have to lie beside a host).
include(${CMAKE_CURRENT_LIST_DIR}/../windows/pe_file.cmake)
if(NOT DEFINED EXPORTS)
  set(EXPORTS GetWhereabouts)
elseif(EXPORTS_SEPARATOR)
  string(REPLACE "${EXPORTS_SEPARATOR}" ";" EXPORTS "${EXPORTS}")
endif()
pe_expect_format(${LIBRARY})
pe_exported_names(${LIBRARY} names)
list(SORT names)
list(SORT EXPORTS)
if(NOT names STREQUAL EXPORTS)
  message(FATAL_ERROR "${LIBRARY} exports '${names}', not '${EXPORTS}'")
endif()
pe_imported_names(${LIBRARY} KERNEL32.dll kernel32)
if(NOT kernel32_dlls)
  message(FATAL_ERROR "no import table in ${LIBRARY}")
endif()
foreach(dll IN LISTS kernel32_dlls)
  if(NOT dll MATCHES "^(KERNEL32|kernel32|msvcrt|MSVCRT)\\.(dll|DLL)$")
    message(FATAL_ERROR "${LIBRARY} imports from other than system DLLs: ${kernel32_dlls}")
  endif()
endforeach()
