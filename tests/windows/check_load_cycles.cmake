# Runs the load-cycles host HOST (CYCLES loads and frees of DLL, each asked
# NUMBER, which must answer EXPECTED) in a folder of WORK with the fixed
# tables of the data set DATA beside it, and fails when a cycle did not
# answer or the host's TLS index or private bytes grew.
#
# It runs in a wine prefix of its own (PREFIX, a WINEARCH prefix started by
# the wine loader LOADER, whose drive T: is WORK/drive, the host's current
# folder and so its update folder's drive): a wine server of its own is a
# namespace of its own, so the long run holds no section that the other
# tests of the tree meet and runs beside them.
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEARCH} ${WINEARCH})
set(ENV{WINELOADER} ${LOADER})
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree=;mshtml=")
unset(ENV{DISPLAY})

set(app ${WORK}/app)
set(drive ${WORK}/drive)
file(REMOVE_RECURSE ${app} ${drive})
file(MAKE_DIRECTORY ${app}/TelCodeData ${drive})
file(COPY ${HOST} ${DLL} DESTINATION ${app})
# The fixed tables without the handset tables: every load plans, creates
# and fills a region, from few bytes.
foreach(table AllFileInfo CityCode CountryCode CountryName ProvinceAndCity CompanyAndCard)
  file(COPY ${DATA}/${table}.dat DESTINATION ${app}/TelCodeData)
endforeach()
get_filename_component(host_name ${HOST} NAME)

# The services that wine starts with a prefix's server keep the standard
# streams of the program that started them: a log file, not our output.
file(MAKE_DIRECTORY ${PREFIX})
execute_process(COMMAND ${LOADER} wineboot -i OUTPUT_FILE ${WORK}/wineboot.log ERROR_FILE ${WORK}/wineboot.log
  INPUT_FILE /dev/null RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(READ ${WORK}/wineboot.log log)
  message(FATAL_ERROR "wineboot failed in ${PREFIX}:\n${log}")
endif()
file(CREATE_LINK ${drive} ${PREFIX}/dosdevices/t: SYMBOLIC)

execute_process(COMMAND ${LOADER} ${app}/${host_name} ${CYCLES} ${NUMBER}
  WORKING_DIRECTORY ${drive} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE rc)
execute_process(COMMAND wineserver -k)
message("${output}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "load cycles host: exit status ${rc} (1: a cycle failed, 3: a resource grew)\n${errors}")
endif()
if(NOT output MATCHES "^cycles ${CYCLES} result 0 answer ${EXPECTED}\n")
  message(FATAL_ERROR "expected ${CYCLES} cycles answering '${EXPECTED}'")
endif()
