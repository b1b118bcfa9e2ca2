# cmake --install of the build tree BUILD into PREFIX gives hosts what they
# need: the DLLs, the command and the data set together in bin/, the
# headers, and the import libraries with their module definitions.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/Whereabouts.dll bin/WhereaboutsDetails.dll bin/whereabouts.exe bin/whereabouts-data.exe
             bin/TelCodeData/AllFileInfo.dat bin/TelCodeData/HandSetCode_13.dat
             include/whereabouts.h include/whereabouts_details.h
             lib/libWhereabouts.dll.a lib/Whereabouts.lib lib/Whereabouts.def
             lib/libWhereaboutsDetails.dll.a lib/WhereaboutsDetails.lib lib/WhereaboutsDetails.def)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
