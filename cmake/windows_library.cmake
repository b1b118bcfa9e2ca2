# The Windows DLLs, for x86 and x64 alike: Whereabouts.dll, whose one export
# is the undecorated GetWhereabouts, and WhereaboutsDetails.dll, the details
# library. Both are linked statically, so that they import system DLLs only.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(WHEREABOUTS_WINDOWS_ARCH x86)
  set(WHEREABOUTS_LLVM_MACHINE i386)
  # GetWhereabouts is __stdcall on x86: 8 bytes of arguments.
  set(WHEREABOUTS_STDCALL_ARGUMENTS "@8")
  set(WHEREABOUTS_PE_FORMAT pei-i386)
else()
  set(WHEREABOUTS_WINDOWS_ARCH x64)
  set(WHEREABOUTS_LLVM_MACHINE i386:x86-64)
  set(WHEREABOUTS_STDCALL_ARGUMENTS "")
  set(WHEREABOUTS_PE_FORMAT pei-x86-64)
endif()

set(WHEREABOUTS_EXPORTS_DEF ${CMAKE_BINARY_DIR}/Whereabouts.def)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/dataset/exports.def.in ${WHEREABOUTS_EXPORTS_DEF} @ONLY)

# The DLLs are linked with the C++ runtime of the win32 thread model: the
# posix model's runtime pulls in winpthread, whose per-load thread-local
# slot and allocations are never given back when a host frees the DLL, so
# that a host loading and freeing it in a loop dies after about a thousand
# rounds. The libraries use no thread facility of the C++ runtime (their
# waits and clocks are the platform layer's), so only the link changes; a
# reference to pthread would fail it.
find_program(WHEREABOUTS_WIN32_THREADS_CXX_PATH NAMES ${WHEREABOUTS_WIN32_THREADS_CXX} REQUIRED)
# The import libraries in the format of the MSVC toolchain, whose linker
# takes no GNU import library into a 32-bit image with safe exception
# handlers (/safeseh, its default).
find_program(WHEREABOUTS_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

# Makes target the DLL NAME.dll in bin/ of the build tree (beside the
# command and its data set, as installed), with DEF its module definition:
# the GNU import library libNAME.dll.a for mingw-w64 hosts, and NAME.lib for
# the MSVC toolchain, both made from DEF. -k maps the decorated names that
# x86 hosts call (GetWhereabouts@8) to the undecorated exports.
function(whereabouts_windows_dll target name def)
  set_target_properties(${target} PROPERTIES
    CXX_LINKER_LAUNCHER
      "sh;${PROJECT_SOURCE_DIR}/cmake/link_with_win32_threads.sh;${CMAKE_CXX_COMPILER};${WHEREABOUTS_WIN32_THREADS_CXX_PATH}"
    OUTPUT_NAME ${name}
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ "-Wl,--kill-at" "${def}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${def})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} -k -d ${def} -D ${name}.dll -l $<TARGET_LINKER_FILE_NAME:${target}>
    COMMAND ${WHEREABOUTS_LLVM_DLLTOOL} -m ${WHEREABOUTS_LLVM_MACHINE} -k -d ${def} -D ${name}.dll
            -l ${name}.lib
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${target}>
    VERBATIM)
  # Beside libNAME.dll.a: the MSVC import library and the module definition
  # both are made from (for hosts that make their own).
  install(FILES $<TARGET_LINKER_FILE_DIR:${target}>/${name}.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${def} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME ${name}.def)
endfunction()

whereabouts_windows_dll(whereabouts Whereabouts ${WHEREABOUTS_EXPORTS_DEF})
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
