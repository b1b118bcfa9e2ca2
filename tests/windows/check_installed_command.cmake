# The command installed into PREFIX (check_install.cmake) answers from the
# data set beside it, run through LAUNCHER.
execute_process(COMMAND ${LAUNCHER} ${PREFIX}/bin/whereabouts.exe 13812345678
  OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT output STREQUAL "13812345678\t江苏省，连云港市\n")
  message(FATAL_ERROR "installed command: exit status ${rc}; printed '${output}'")
endif()
