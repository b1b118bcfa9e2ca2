# One region for the 32-bit and the 64-bit hosts of one machine, in a win64
# prefix that also runs 32-bit programs. Two folders of the test drive DRIVE
# hold the same data set (BIN's) beside the DLL and whereabouts.exe of each
# architecture: app64 those of BIN (x64), app32 those of PEER_BIN (x86),
# each with its legacy host (LEGACY_HOST, PEER_LEGACY_HOST). While a host of
# one architecture holds the region (HELD: while_held.sh), whereabouts.exe
# --data-status of the other says it answers from that region, the primary
# one, and the other's legacy host answers from it; then the other way round.
set(work ${DRIVE}/both-architectures)
file(REMOVE_RECURSE ${work})
foreach(arch 64 32)
  if(arch STREQUAL "64")
    set(bin ${BIN})
    set(host ${LEGACY_HOST})
  else()
    set(bin ${PEER_BIN})
    set(host ${PEER_LEGACY_HOST})
  endif()
  file(MAKE_DIRECTORY ${work}/app${arch})
  file(COPY ${bin}/Whereabouts.dll ${bin}/whereabouts.exe ${host} DESTINATION ${work}/app${arch})
  file(COPY ${BIN}/TelCodeData DESTINATION ${work}/app${arch})
endforeach()
get_filename_component(host_name ${LEGACY_HOST} NAME)

function(while_held holder)
  execute_process(COMMAND bash ${HELD} ${RUN} ${holder} -- ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc WORKING_DIRECTORY ${DRIVE})
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

foreach(order "64;32" "32;64")
  list(GET order 0 holding)
  list(GET order 1 other)
  set(holder ${work}/app${holding}/whereabouts.exe)
  while_held(${holder} ${work}/app${other}/whereabouts.exe --data-status)
  if(NOT rc EQUAL 0
     OR NOT out MATCHES "\nshared region: WhereaboutsMapData holds the data of the files above\n"
     OR NOT out MATCHES "\nthis program:  answers from WhereaboutsMapData\n")
    message(FATAL_ERROR "the ${other}-bit --data-status while a ${holding}-bit host holds the region "
                        "(exit status ${rc}):\n${out}${err}")
  endif()
  while_held(${holder} ${work}/app${other}/${host_name} 13812345678)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "13812345678\t江苏省，连云港市\n")
    message(FATAL_ERROR "the ${other}-bit host while a ${holding}-bit host holds the region "
                        "(exit status ${rc}): '${out}'${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${work})
