# Installs the build tree BUILD into PREFIX, compiles the C# host
# SOURCE with MCS and runs it with MONO against the installed Linux
# libraries: a dllmap beside the program maps Whereabouts.dll to
# libwhereabouts.so.0 and WhereaboutsDetails.dll to
# libwhereabouts_details.so.0, found in PREFIX/lib. It must print the
# README's answers.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(host ${PREFIX}/dotnet-host)
file(MAKE_DIRECTORY ${host})
get_filename_component(name ${SOURCE} NAME_WE)
execute_process(COMMAND ${MCS} -nologo -out:${host}/${name}.exe ${SOURCE}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mcs failed:\n${out}")
endif()
file(WRITE ${host}/${name}.exe.config [[
<configuration>
  <dllmap dll="Whereabouts.dll" target="libwhereabouts.so.0" />
  <dllmap dll="WhereaboutsDetails.dll" target="libwhereabouts_details.so.0" />
</configuration>
]])
set(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${PREFIX}/lib ${MONO} ${host}/${name}.exe)
include(${CMAKE_CURRENT_LIST_DIR}/../../command/check_readme_example.cmake)
