# Runs COMMAND with section names of a run of its own (the test library
# appends WHEREABOUTS_TESTING_RUN to them), then removes that run's files
# from /dev/shm; fails when the command does.
string(RANDOM LENGTH 12 ALPHABET 0123456789abcdef run)
set(ENV{WHEREABOUTS_TESTING_RUN} "cmd${run}")
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc)
file(GLOB leftovers "/dev/shm/*_cmd${run}.*")
if(leftovers)
  file(REMOVE ${leftovers})
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${COMMAND}: exit status ${rc}")
endif()
