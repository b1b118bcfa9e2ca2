# whereabouts.exe (COMMAND, a launcher and the program) takes its arguments
# as UTF-16 from the command line, not in the ANSI code page, and reads a
# batch of CRLF lines from standard input; it prints UTF-8.
set(number "号码13812345678")
execute_process(COMMAND ${COMMAND} "${number}" OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT output STREQUAL "${number}\t\n")
  message(FATAL_ERROR "argument: exit status ${rc}; printed '${output}'")
endif()

set(batch ${CMAKE_CURRENT_BINARY_DIR}/command_batch.txt)
file(WRITE ${batch} "13812345678\r\n+12125551234\r\n")
execute_process(COMMAND ${COMMAND} INPUT_FILE ${batch} OUTPUT_VARIABLE output RESULT_VARIABLE rc)
set(expected "13812345678\t江苏省，连云港市\n+12125551234\t美国\n")
if(NOT rc EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "batch: exit status ${rc}; printed '${output}'")
endif()
