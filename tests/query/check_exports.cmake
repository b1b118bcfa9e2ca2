# Fails unless the dynamic symbol table of LIBRARY defines exactly GetWhereabouts.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  # The version node the linker script defines is not a symbol of ours.
  if(NOT name MATCHES "^(WHEREABOUTS|VERS)")
    list(APPEND names "${name}")
  endif()
endforeach()
if(NOT names STREQUAL "GetWhereabouts")
  message(FATAL_ERROR "exported symbols: ${names}")
endif()
