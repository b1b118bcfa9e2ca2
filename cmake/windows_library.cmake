# Whereabouts.dll: a PE32 DLL whose one export is the undecorated
# GetWhereabouts, linked statically so that it imports system DLLs only.
set(WHEREABOUTS_EXPORTS_DEF ${CMAKE_CURRENT_SOURCE_DIR}/src/dataset/exports.def)
set_target_properties(whereabouts PROPERTIES
  OUTPUT_NAME Whereabouts
  PREFIX ""
  # Beside the command and its data set, as installed.
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_options(whereabouts PRIVATE
  -static -static-libgcc -static-libstdc++
  "-Wl,--kill-at" "${WHEREABOUTS_EXPORTS_DEF}")
set_property(TARGET whereabouts APPEND PROPERTY LINK_DEPENDS ${WHEREABOUTS_EXPORTS_DEF})
# The import library that hosts link through the header: it maps the
# decorated GetWhereabouts@8 that they call to the undecorated export.
add_custom_command(TARGET whereabouts POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} -k -d ${WHEREABOUTS_EXPORTS_DEF} -D Whereabouts.dll
          -l $<TARGET_LINKER_FILE_NAME:whereabouts>
  WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:whereabouts>
  VERBATIM)

# The bundled data set is compiled at build time, by a whereabouts-data that
# runs on the build machine: a native sub-build in native/ of this tree
# builds it (or name one with WHEREABOUTS_NATIVE_DATA_TOOL), and data/ then
# compiles the .dat files into bin/TelCodeData as in the Linux build. The
# whereabouts-data.exe of this build is the tool for Windows users.
set(WHEREABOUTS_NATIVE_DATA_TOOL "" CACHE FILEPATH
    "A native whereabouts-data program; empty: build one in native/ of this tree")
add_executable(native-whereabouts-data IMPORTED GLOBAL)
if(WHEREABOUTS_NATIVE_DATA_TOOL)
  set_target_properties(native-whereabouts-data PROPERTIES IMPORTED_LOCATION ${WHEREABOUTS_NATIVE_DATA_TOOL})
else()
  include(ExternalProject)
  include(ProcessorCount)
  ProcessorCount(native_jobs)
  if(native_jobs EQUAL 0 OR native_jobs GREATER 6)
    set(native_jobs 6)
  endif()
  set(native_dir ${CMAKE_BINARY_DIR}/native)
  ExternalProject_Add(native-data-tool
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
    BINARY_DIR ${native_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DWHEREABOUTS_BUILD_TESTS=OFF -DWHEREABOUTS_BUILD_BENCH=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${native_dir} --target whereabouts-data -j ${native_jobs}
    BUILD_BYPRODUCTS ${native_dir}/bin/whereabouts-data
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set_target_properties(native-whereabouts-data PROPERTIES IMPORTED_LOCATION ${native_dir}/bin/whereabouts-data)
  add_dependencies(native-whereabouts-data native-data-tool)
endif()

# Programs too link their runtime statically: nothing but system DLLs and
# Whereabouts.dll must lie beside them.
add_link_options(-static)
