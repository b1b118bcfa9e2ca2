# Fails unless each DLL of LIBRARIES (separated by commas) carries a symbol
# table with no symbol of the pthread emulation (winpthread) in it: such
# code in a DLL takes a thread-local slot and heap memory per load that a
# free never gives back.
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT symbols MATCHES "Whereabouts")
    message(FATAL_ERROR "${NM} found no symbol table in ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]*(pthread|winpthread)[^\n]*" found "${symbols}")
  if(found)
    list(JOIN found "\n" found)
    message(FATAL_ERROR "pthread emulation linked into ${library}:\n${found}")
  endif()
endforeach()
