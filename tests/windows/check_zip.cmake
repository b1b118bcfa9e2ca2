# `cpack -G ZIP` in the build tree BUILD writes Whereabouts-VERSION-win32.zip;
# unpacked into an empty folder it holds what integrators ship and link,
# and hosts run from its bin\: the legacy host LEGACY_HOST (LoadLibraryW
# beside its .exe) and the MSVC-style host linked against its
# lib\Whereabouts.lib (msvc_host/check_msvc_host.cmake). Each must print the
# README's answers.
set(out ${WORK}/package)
set(PREFIX ${WORK}/unpacked)
file(REMOVE_RECURSE ${out} ${PREFIX})
file(MAKE_DIRECTORY ${out} ${PREFIX})
execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD}/CPackConfig.cmake -B ${out}
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
set(zip ${out}/Whereabouts-${VERSION}-win32.zip)
if(NOT rc EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack wrote no ${zip}:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zip}")
endif()

set(expected bin/Whereabouts.dll bin/whereabouts.exe bin/whereabouts-data.exe bin/TelCodeData/AllFileInfo.dat
    bin/TelCodeData/HandSetCode_13.dat include/whereabouts.h lib/Whereabouts.lib
    lib/libWhereabouts.dll.a lib/Whereabouts.def README.md TelCodeData-README.md
    TelCodeData-LICENSE.txt)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not in the ZIP: ${file}")
  endif()
endforeach()

file(COPY ${LEGACY_HOST} DESTINATION ${PREFIX}/bin)
get_filename_component(legacy ${LEGACY_HOST} NAME)
set(COMMAND ${LAUNCHER} ${PREFIX}/bin/${legacy})
include(${CMAKE_CURRENT_LIST_DIR}/../command/check_readme_example.cmake)
unset(BUILD)
include(${CMAKE_CURRENT_LIST_DIR}/msvc_host/check_msvc_host.cmake)
