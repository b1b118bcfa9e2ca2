# The deployment of an update on Windows that DOCUMENT shows, as written: its
# three command lines (docs/windows.md, "Updates on Windows") run under wine in a
# C:\App of the prefix PREFIX that holds the programs and the data set of
# BIN, with example changes; then the legacy host LEGACY_HOST,
# started in C:\App as well, answers from the update. C:\App and
# C:\SystemData are removed before and after.
file(READ ${DOCUMENT} document)
string(REGEX MATCH
  "\n    (whereabouts-data\\.exe update C:[^\n]*)\n    (whereabouts-data\\.exe install C:[^\n]*)\n    (C:[^\n]*whereabouts\\.exe --data-status)\n"
  block "${document}")
if(NOT block)
  message(FATAL_ERROR "no update deployment in ${DOCUMENT}")
endif()
set(lines "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}")

set(app ${PREFIX}/drive_c/App)
set(system_data ${PREFIX}/drive_c/SystemData)
file(REMOVE_RECURSE ${app} ${system_data})
file(MAKE_DIRECTORY ${app})
file(COPY ${BIN}/Whereabouts.dll ${BIN}/whereabouts.exe ${BIN}/whereabouts-data.exe ${BIN}/TelCodeData
     ${LEGACY_HOST} DESTINATION ${app})
# The example changes: blocks of 199 in Shenzhen.
file(WRITE ${app}/changes.tsv "1990000\t1990009\t广东省\t深圳市\t中国电信\n")

set(failure "")
foreach(line IN LISTS lines)
  separate_arguments(command WINDOWS_COMMAND "${line}")
  execute_process(COMMAND ${RUN} ${command} WORKING_DIRECTORY ${app}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(failure "${line}: exit status ${rc}\n${out}${err}")
    break()
  endif()
endforeach()
if(NOT failure)
  get_filename_component(host ${LEGACY_HOST} NAME)
  execute_process(COMMAND ${RUN} ${host} 19900051234 WORKING_DIRECTORY ${app}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "19900051234\t广东省，深圳市\n")
    set(failure "a host in C:\\App after the update: exit status ${rc}; printed '${out}'")
  endif()
endif()
file(REMOVE_RECURSE ${app} ${system_data})
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
