# Whereabouts.dll: a PE32 DLL whose one export is the undecorated
# GetWhereabouts, linked statically so that it imports system DLLs only.
set(WHEREABOUTS_EXPORTS_DEF ${CMAKE_CURRENT_SOURCE_DIR}/src/dataset/exports.def)

# The DLL is linked with the C++ runtime of the win32 thread model: the
# posix model's runtime pulls in winpthread, whose per-load thread-local
# slot and allocations are never given back when a host frees the DLL, so
# that a host loading and freeing it in a loop dies after about a thousand
# rounds. The library uses no thread facility of the C++ runtime (its waits
# and clocks are the platform layer's), so only the link changes; a
# reference to pthread would fail it.
find_program(WHEREABOUTS_WIN32_THREADS_CXX_PATH NAMES ${WHEREABOUTS_WIN32_THREADS_CXX}
             i686-w64-mingw32-g++-win32 REQUIRED)
set_target_properties(whereabouts PROPERTIES CXX_LINKER_LAUNCHER
  "sh;${CMAKE_CURRENT_SOURCE_DIR}/cmake/link_with_win32_threads.sh;${CMAKE_CXX_COMPILER};${WHEREABOUTS_WIN32_THREADS_CXX_PATH}")
set_target_properties(whereabouts PROPERTIES
  OUTPUT_NAME Whereabouts
  PREFIX ""
  # Beside the command and its data set, as installed.
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_link_options(whereabouts PRIVATE
  -static -static-libgcc -static-libstdc++
  "-Wl,--kill-at" "${WHEREABOUTS_EXPORTS_DEF}")
set_property(TARGET whereabouts APPEND PROPERTY LINK_DEPENDS ${WHEREABOUTS_EXPORTS_DEF})
# The import libraries that hosts link through the header: each maps the
# decorated GetWhereabouts@8 that they call to the undecorated export. The
# GNU one for mingw-w64 hosts, and Whereabouts.lib in the format of the
# MSVC toolchain, whose linker takes no GNU import library into a 32-bit
# image with safe exception handlers (/safeseh, its default).
find_program(WHEREABOUTS_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
add_custom_command(TARGET whereabouts POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} -k -d ${WHEREABOUTS_EXPORTS_DEF} -D Whereabouts.dll
          -l $<TARGET_LINKER_FILE_NAME:whereabouts>
  COMMAND ${WHEREABOUTS_LLVM_DLLTOOL} -m i386 -k -d ${WHEREABOUTS_EXPORTS_DEF} -D Whereabouts.dll
          -l Whereabouts.lib
  WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:whereabouts>
  VERBATIM)
# Beside libWhereabouts.dll.a: the MSVC import library and the module
# definition both are made from (for hosts that make their own).
install(FILES $<TARGET_LINKER_FILE_DIR:whereabouts>/Whereabouts.lib
  DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${WHEREABOUTS_EXPORTS_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME Whereabouts.def)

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
