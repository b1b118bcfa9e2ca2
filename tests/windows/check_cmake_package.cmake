# The CMake package of the unpacked ZIP (PREFIX) as two toolchains consume
# it (consumer/): the mingw-w64 toolchain of this build (TOOLCHAIN) gets the
# GNU import libraries, the MSVC toolchain (CLANG for the MSVC target of
# ARCH, linking through lld-link: consumer/msvc-toolchain.cmake) gets
# Whereabouts.lib and WhereaboutsDetails.lib, and each links the CRT-free
# host msvc_host.c, which then imports the undecorated GetWhereabouts.
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/msvc_host/msvc_target.cmake)
file(REMOVE_RECURSE ${WORK})
msvc_target(${WORK})
set(host ${CMAKE_CURRENT_LIST_DIR}/msvc_host/msvc_host.c)
if(ARCH STREQUAL "x86")
  set(entry _HostMain)
else()
  set(entry HostMain)
endif()
string(REPLACE ";" "," msvc_link_options "${msvc_link_options}")

# HOST_LINK_OPTIONS: the host's link options, separated by '|'.
set(mingw_options --toolchain ${TOOLCHAIN} -DKERNEL32=kernel32 "-DHOST_LINK_OPTIONS=-nostdlib|-e|${entry}")
set(msvc_options --toolchain ${CMAKE_CURRENT_LIST_DIR}/consumer/msvc-toolchain.cmake
    -DCLANG=${CLANG} -DTARGET=${msvc_triple} -DKERNEL32=${WORK}/kernel32.lib
    "-DHOST_LINK_OPTIONS=-Wl,/entry:HostMain,/subsystem:console,${msvc_link_options}")
foreach(consumer mingw msvc)
  set(tree ${WORK}/${consumer})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${tree}
      ${${consumer}_options} "-DWhereabouts_DIR=${PREFIX}/lib/cmake/Whereabouts" -DHOST_SOURCE=${host}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${consumer} consumer does not configure:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${tree} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${consumer} consumer does not build:\n${out}")
  endif()
  file(STRINGS ${tree}/import-libraries.txt libraries ENCODING UTF-8)
  set(names)
  foreach(library IN LISTS libraries)
    get_filename_component(name "${library}" NAME)
    list(APPEND names ${name})
  endforeach()
  if(consumer STREQUAL "msvc")
    set(expected Whereabouts.lib WhereaboutsDetails.lib)
  else()
    set(expected libWhereabouts.dll.a libWhereaboutsDetails.dll.a)
  endif()
  if(NOT names STREQUAL expected)
    message(FATAL_ERROR "the ${consumer} consumer is given '${names}', not '${expected}'")
  endif()
  pe_expect_format(${tree}/msvc_host.exe)
  pe_expect_imports(${tree}/msvc_host.exe Whereabouts.dll GetWhereabouts)
endforeach()
