# cmake --install of the build tree BUILD into PREFIX gives hosts what they
# need: the DLL, the command and the data set together in bin/, the header,
# and the import library; the installed command answers from there.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/Whereabouts.dll bin/whereabouts.exe bin/whereabouts-data.exe bin/TelCodeData/AllFileInfo.dat
             bin/TelCodeData/HandSetCode_13.dat include/whereabouts.h lib/libWhereabouts.dll.a
             lib/Whereabouts.lib lib/Whereabouts.def)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${LAUNCHER} ${PREFIX}/bin/whereabouts.exe 13812345678
  OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT output STREQUAL "13812345678\t江苏省，连云港市\n")
  message(FATAL_ERROR "installed command: exit status ${rc}; printed '${output}'")
endif()
