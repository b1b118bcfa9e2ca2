# Runs the details host (COMMAND: a launcher and the program, or the
# program) and compares what it prints with EXPECTED byte for byte. On
# Linux it runs with section names of a run of its own (the test library
# appends WHEREABOUTS_TESTING_RUN to them), whose files are removed after.
string(RANDOM LENGTH 12 ALPHABET 0123456789abcdef run)
set(ENV{WHEREABOUTS_TESTING_RUN} "details${run}")
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE rc)
file(GLOB leftovers "/dev/shm/*_details${run}.*")
if(leftovers)
  file(REMOVE ${leftovers})
endif()
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 0 OR NOT output STREQUAL expected)
  string(REPLACE ";" " " shown "${COMMAND}")
  message(FATAL_ERROR "${shown}: exit status ${rc}\nprinted:\n${output}${errors}\nexpected (${EXPECTED}):\n${expected}")
endif()
