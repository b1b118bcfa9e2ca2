# Fails unless the DLL LIBRARY is PE32 for i386, exports exactly the
# undecorated name GetWhereabouts, and imports from system DLLs only (no
# runtime DLL of the compiler that would have to lie beside a host).
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
if(NOT dump MATCHES "file format pei-i386")
  message(FATAL_ERROR "not a PE32 i386 file: ${LIBRARY}")
endif()

# The name pointer table: lines "\t[   0] +base[   1] 0000 GetWhereabouts".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([^\n]*\\[[ 0-9]+\\][^\n]*\n)*)" table "${dump}")
string(REGEX MATCHALL "\\] [^\n]+" entries "${CMAKE_MATCH_1}")
set(names)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${entry}")
  list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL "GetWhereabouts")
  message(FATAL_ERROR "exported names: '${names}'\n${dump}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(allowed "^DLL Name: (KERNEL32|kernel32|msvcrt|MSVCRT)\\.(dll|DLL)$")
foreach(import IN LISTS imports)
  if(NOT import MATCHES "${allowed}")
    message(FATAL_ERROR "imports other than system DLLs: ${imports}")
  endif()
endforeach()
if(NOT imports)
  message(FATAL_ERROR "no import table in ${LIBRARY}")
endif()
