# Fails unless the DLL LIBRARY carries a symbol table with no symbol of the
# pthread emulation (winpthread) in it: such code in a DLL takes a
# thread-local slot and heap memory per load that a free never gives back.
execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT symbols MATCHES "GetWhereabouts")
  message(FATAL_ERROR "${NM} found no symbol table in ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*(pthread|winpthread)[^\n]*" found "${symbols}")
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "pthread emulation linked into ${LIBRARY}:\n${found}")
endif()
