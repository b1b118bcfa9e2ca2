# whereabouts-data.exe and whereabouts.exe --data-status on the bundled data
# set, run from the test drive (the current folder), whose
# \SystemData\TelCodeDataUpd\ is the update folder of the DLL:
#   check the bundled set; dump, build, diff, convert; the status before;
#   an update written into the update folder; the DLL answering from it; the
#   status after; the region of a host's own data set while a host of other
#   data holds the primary one; a host folder past the 260-unit limit named
#   as such.
# -DRUN=launcher -DBIN=build bin folder -DHOST=legacy host -DDRIVE=test drive
# -DHELD=while_held.sh -DFILE_HELD=while_file_held.sh -DHOLD_FILE=hold_file.exe
set(update_dir ${DRIVE}/SystemData/TelCodeDataUpd)
file(REMOVE_RECURSE ${update_dir} ${DRIVE}/data-tool-test)
file(MAKE_DIRECTORY ${DRIVE}/data-tool-test)
# The host beside this build's DLL and data set, in a folder of its own.
file(COPY ${HOST} ${BIN}/Whereabouts.dll ${BIN}/TelCodeData DESTINATION ${DRIVE}/data-tool-test/host)
get_filename_component(host_name ${HOST} NAME)
set(HOST ${DRIVE}/data-tool-test/host/${host_name})

# The bundled data set by its Windows name (drive Z: is the root of Linux).
string(REPLACE "/" "\\" data "Z:${BIN}/TelCodeData")

# Runs a program of the build under wine (under ${launch} when that is set).
set(launch ${RUN})
function(run expected_status)
  execute_process(COMMAND ${launch} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
    WORKING_DIRECTORY ${DRIVE})
  if(NOT rc STREQUAL expected_status)
    message(FATAL_ERROR "${ARGN}: exit status ${rc}, not ${expected_status}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text)
  string(FIND "${out}${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected '${text}' in:\n${out}${err}")
  endif()
endfunction()

function(expect_not text)
  string(FIND "${out}${err}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "did not expect '${text}' in:\n${out}${err}")
  endif()
endfunction()

# The bundled data set is sound, as the data tool reads it on Windows.
run(0 ${BIN}/whereabouts-data.exe check ${data})
expect("TelCodeData: no problems\n")

# dump and build: the bundled set written back as source and built again
# gives the same tables.
run(0 ${BIN}/whereabouts-data.exe dump ${data} "data-tool-test\\源")
run(0 ${BIN}/whereabouts-data.exe build "data-tool-test\\源" "data-tool-test\\数据")
foreach(table AllFileInfo CityCode CountryCode CountryName ProvinceAndCity CompanyAndCard HandSetCode_13)
  file(SHA256 ${BIN}/TelCodeData/${table}.dat bundled)
  file(SHA256 ${DRIVE}/data-tool-test/数据/${table}.dat rebuilt)
  if(NOT bundled STREQUAL rebuilt)
    message(FATAL_ERROR "${table}.dat differs after dump and build")
  endif()
endforeach()

run(0 ${BIN}/whereabouts-data.exe diff ${data} "data-tool-test\\数据")
expect("mobile blocks: 0 added, 0 removed, 0 changed;")

# Before the update: no update folder, no 19x answer.
run(0 ${BIN}/whereabouts.exe --data-status)
expect("update folder: \\SystemData\\TelCodeDataUpd\\ (does not exist)\n")
expect("handset prefixes: 13 14 15 17 18\n")
expect("verdict: answers possible\n")
run(1 ${HOST} 13812345678 19900051234)
if(NOT out STREQUAL "13812345678\t江苏省，连云港市\n19900051234\t\n")
  message(FATAL_ERROR "before the update: '${out}'")
endif()

# The update, by a Windows path with non-ASCII names, into the update folder
# on the test drive; written a second time, it replaces the first.
file(WRITE ${DRIVE}/data-tool-test/变更.tsv "1990000\t1990009\t广东省\t深圳市\t中国电信\n")
# convert writes the changes as mobile.tsv would hold them.
run(0 ${BIN}/whereabouts-data.exe convert "data-tool-test\\变更.tsv" --names ${data} "data-tool-test\\mobile.tsv")
file(READ ${DRIVE}/data-tool-test/mobile.tsv converted)
string(FIND "${converted}" "1990000\t1990009\t广东省\t深圳市\t中国电信" at)
if(at EQUAL -1)
  message(FATAL_ERROR "convert wrote '${converted}'")
endif()
foreach(time 1 2)
  run(0 ${BIN}/whereabouts-data.exe update ${data} "data-tool-test\\变更.tsv"
      "T:\\SystemData\\TelCodeDataUpd")
endforeach()
# A temporary folder that a killed run left beside an OUT goes with the
# next run for that OUT; one of a run that still runs would stay.
file(MAKE_DIRECTORY ${DRIVE}/data-tool-test/.upd.tmp-99999-AbCdEf)
file(WRITE ${DRIVE}/data-tool-test/.upd.tmp-99999-AbCdEf/HandSetCode_19.dat "")
run(0 ${BIN}/whereabouts-data.exe update ${data} "data-tool-test\\变更.tsv" "data-tool-test\\upd")
if(EXISTS ${DRIVE}/data-tool-test/.upd.tmp-99999-AbCdEf OR NOT EXISTS ${DRIVE}/data-tool-test/upd/HandSetCode_19.dat)
  message(FATAL_ERROR "the folder a killed run left is still there, or upd was not written")
endif()
# An update whose old folder holds a file that another process holds open
# without sharing: the update is written all the same, and whatever of the
# old folder stays behind goes with the next run.
set(launch bash ${FILE_HELD} ${RUN} ${HOLD_FILE} "data-tool-test\\upd\\HandSetCode_19.dat" 1000 --)
run(0 ${BIN}/whereabouts-data.exe update --replace ${data} "data-tool-test\\变更.tsv" "data-tool-test\\upd")
set(launch ${RUN})
run(0 ${BIN}/whereabouts-data.exe update ${data} "data-tool-test\\变更.tsv" "data-tool-test\\upd")
file(GLOB left RELATIVE ${DRIVE}/data-tool-test ${DRIVE}/data-tool-test/.upd.*)
if(left OR NOT EXISTS ${DRIVE}/data-tool-test/upd/HandSetCode_19.dat)
  message(FATAL_ERROR "left beside upd: '${left}'")
endif()

file(GLOB written RELATIVE ${update_dir} ${update_dir}/*)
if(NOT written STREQUAL "DataSetInfo.txt;HandSetCode_19.dat")
  message(FATAL_ERROR "the update folder holds '${written}'")
endif()
run(0 ${BIN}/whereabouts-data.exe check ${data} --update "T:\\SystemData\\TelCodeDataUpd")
expect("no problems\n")

# The DLL reads the update folder of the drive of its host's current folder.
run(0 ${HOST} 19900051234 13812345678)
if(NOT out STREQUAL "19900051234\t广东省，深圳市\n13812345678\t江苏省，连云港市\n")
  message(FATAL_ERROR "after the update: '${out}'")
endif()
run(0 ${BIN}/whereabouts.exe --data-status)
expect("update folder: \\SystemData\\TelCodeDataUpd\\ (exists)\n")
expect("\nupdate data:   ")
expect("made for this base\n")
string(REGEX REPLACE "  +" " " out "${out}")
expect(" update HandSetCode_19.dat 80 bytes 10 records\n")
expect("handset prefixes: 13 14 15 17 18 19\n")
expect("verdict: answers possible\n")

# The same update folder named for another base: the DLL uses the base
# alone, and the status says so.
file(READ ${update_dir}/DataSetInfo.txt info)
string(REGEX REPLACE "made-for-base=[0-9a-f]+" "made-for-base=0123456789abcdef0123456789abcdef" info "${info}")
file(WRITE ${update_dir}/DataSetInfo.txt "${info}")
run(1 ${HOST} 19900051234)
if(NOT out STREQUAL "19900051234\t\n")
  message(FATAL_ERROR "with an update for another base: '${out}'")
endif()
run(1 ${BIN}/whereabouts.exe --data-status)
expect("update folder: \\SystemData\\TelCodeDataUpd\\ (exists; made for another base, so not used)\n")
expect(": made for another base (0123456789abcdef0123456789abcdef, not ")

# A damaged update file: the status names what is lost and exits with 1.
file(WRITE ${update_dir}/HandSetCode_19.dat "0123456789")
run(1 ${BIN}/whereabouts.exe --data-status)
expect("verdict: answers missing or wrong: mobile numbers: ")
run(1 ${BIN}/whereabouts-data.exe check ${data} --update "T:\\SystemData\\TelCodeDataUpd")
file(REMOVE_RECURSE ${update_dir})

# While a host of other data (no 18x table) holds the region under the
# primary name, a host of the bundled set answers from the region of its
# own data set, and the status says which.
set(other ${DRIVE}/data-tool-test/other)
file(COPY ${BIN}/whereabouts.exe ${BIN}/Whereabouts.dll ${BIN}/TelCodeData DESTINATION ${other})
file(REMOVE ${other}/TelCodeData/HandSetCode_18.dat)
set(launch bash ${HELD} ${RUN} ${other}/whereabouts.exe --)
run(0 ${HOST} 18912345678)
if(NOT out MATCHES "^18912345678\t[^\n]+\n$")
  message(FATAL_ERROR "while another data set holds the primary region: '${out}'")
endif()
run(0 ${BIN}/whereabouts.exe --data-status)
expect("\nshared region: WhereaboutsMapData holds other data than the files above;")
if(NOT out MATCHES "\nthis program:  answers from WhereaboutsMapData\\.[0-9a-f]+\n")
  message(FATAL_ERROR "no region of its own data set named in:\n${out}")
endif()
set(launch ${RUN})

# A host folder past the limit: the library finds no data beside it, and the
# status says why, naming the folder.
set(deep ${DRIVE}/data-tool-test)
set(deep_windows "T:\\data-tool-test")
string(LENGTH "${deep_windows}" units)
while(units LESS 270)
  string(APPEND deep "/a-folder-of-forty-bytes-of-name-0123456")
  string(APPEND deep_windows "\\a-folder-of-forty-bytes-of-name-0123456")
  string(LENGTH "${deep_windows}" units)
endwhile()
file(MAKE_DIRECTORY ${deep})
file(COPY ${BIN}/whereabouts.exe ${BIN}/Whereabouts.dll ${BIN}/TelCodeData DESTINATION ${deep})
run(1 ${deep}/whereabouts.exe --data-status)
expect("host folder:   ${deep_windows} (")
expect("verdict: no answers: no data folder: the folder beside the host, ${deep_windows}\\TelCodeData\\, is longer than the 259 units")
# The data tool takes paths past 260 units: it checks the data set there and
# writes an update beside it.
run(0 ${BIN}/whereabouts-data.exe check "${deep_windows}\\TelCodeData")
expect("TelCodeData: no problems\n")
run(0 ${BIN}/whereabouts-data.exe update "${deep_windows}\\TelCodeData" "data-tool-test\\变更.tsv"
    "${deep_windows}\\更新")
if(NOT EXISTS ${deep}/更新/HandSetCode_19.dat)
  message(FATAL_ERROR "no update written past 260 units")
endif()

# A host folder of 228 units: TelCodeData fits beside it, the path of
# ProvinceAndCity.dat does not. The status names the limit and the file,
# from a copy of the command beside the host and with --host-folder alike,
# and a host there gets no answer; in a folder of 227 units it answers, and
# the status tells how long the name of its .exe may be.
foreach(units 228 227)
  set(near ${DRIVE}/data-tool-test/near)
  set(near_windows "T:\\data-tool-test\\near")
  string(LENGTH "${near_windows}" length)
  math(EXPR pad "${units} - ${length} - 1")
  string(REPEAT "n" ${pad} name)
  string(APPEND near "/${name}")
  string(APPEND near_windows "\\${name}")
  file(REMOVE_RECURSE ${DRIVE}/data-tool-test/near)

# Paths in messages are joined with backslashes only: a CityCode.dat of
# 65,536 bytes, whose record count wraps to 0, loses every landline.
set(damaged ${DRIVE}/data-tool-test/damaged)
set(damaged_windows "T:\\data-tool-test\\damaged\\TelCodeData")
file(COPY ${BIN}/whereabouts.exe ${BIN}/Whereabouts.dll ${BIN}/TelCodeData DESTINATION ${damaged})
string(REPEAT "0123" 16384 bytes)
file(WRITE ${damaged}/TelCodeData/CityCode.dat "${bytes}")
run(1 ${damaged}/whereabouts.exe --data-status)
expect("${damaged_windows}\\CityCode.dat")
expect_not("TelCodeData/")
run(1 ${BIN}/whereabouts-data.exe check "${damaged_windows}")
expect("${damaged_windows}\\CityCode.dat")
expect_not("TelCodeData/")
  file(MAKE_DIRECTORY ${near})
  file(COPY ${BIN}/whereabouts.exe ${BIN}/Whereabouts.dll ${BIN}/TelCodeData ${HOST} DESTINATION ${near})
  if(units EQUAL 228)
    set(verdict "verdict: no answers: the path of ProvinceAndCity.dat, ${near_windows}\\TelCodeData\\ProvinceAndCity.dat, is 260 units long, past the limit of 259 units the library takes for a path (the host folder is 228 units long; at most 227 would do)\n")
    run(1 ${near}/whereabouts.exe --data-status)
    expect("${verdict}")
    run(1 ${BIN}/whereabouts.exe --data-status --host-folder "${near_windows}")
    expect("host folder:   ${near_windows} (228 units: ")
    expect("${verdict}")
    run(1 ${near}/${host_name} 13812345678)
  else()
    run(0 ${BIN}/whereabouts.exe --data-status --host-folder "${near_windows}")
    expect("host folder:   ${near_windows} (227 units: a host's .exe here answers when its name is at most 31 units long")
    run(0 ${near}/${host_name} 13812345678)
    # A name of 32 units makes the path of the .exe 260 units long: that
    # host gets no answer.
    string(REPEAT "h" 28 long_name)
    file(COPY_FILE ${near}/${host_name} ${near}/${long_name}.exe)
    run(1 ${near}/${long_name}.exe 13812345678)
  endif()
endforeach()
file(REMOVE_RECURSE ${DRIVE}/data-tool-test/near)

# The command itself says so once, on standard error.
run(1 ${deep}/whereabouts.exe 13812345678)
if(NOT out STREQUAL "13812345678\t\n" OR NOT err MATCHES "^whereabouts: no answers: no data folder: the folder beside the host, ")
  message(FATAL_ERROR "the command in a folder past the limit: '${out}' '${err}'")
endif()
file(REMOVE_RECURSE ${DRIVE}/data-tool-test)
