# pkg-config on the unpacked ZIP (PREFIX) as a mingw-w64 host uses it: the
# flags of whereabouts.pc link the CRT-free host msvc_host.c with CC, those
# of whereabouts_details.pc the details host, and each then imports from
# its DLL; datadir names the data set beside the DLLs.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)
find_program(PKG_CONFIG pkg-config REQUIRED)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/lib/pkgconfig")
function(pkg_config var)
  execute_process(COMMAND ${PKG_CONFIG} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err
    RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN}: ${err}")
  endif()
  # As a shell splits it: blanks inside paths come escaped.
  separate_arguments(out UNIX_COMMAND "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

if(FORMAT STREQUAL "pei-i386")
  set(entry _HostMain)
else()
  set(entry HostMain)
endif()
pkg_config(flags --cflags --libs whereabouts)
execute_process(COMMAND ${CC} -ffreestanding -fno-stack-protector -nostdlib -e ${entry}
    -o ${WORK}/msvc_host.exe ${CMAKE_CURRENT_LIST_DIR}/msvc_host/msvc_host.c ${flags} -lkernel32
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a host linked with the flags of whereabouts.pc (${flags}):\n${out}")
endif()
pe_expect_format(${WORK}/msvc_host.exe)
pe_expect_imports(${WORK}/msvc_host.exe Whereabouts.dll GetWhereabouts)

pkg_config(flags --cflags --libs whereabouts_details)
execute_process(COMMAND ${CC} -o ${WORK}/details_host.exe
    ${CMAKE_CURRENT_LIST_DIR}/../details/details_host.c ${flags}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a host linked with the flags of whereabouts_details.pc (${flags}):\n${out}")
endif()
pe_imported_names(${WORK}/details_host.exe WhereaboutsDetails.dll names)
if(NOT "WhereaboutsGetAnswer" IN_LIST names OR NOT "WhereaboutsLookUpBatch" IN_LIST names)
  message(FATAL_ERROR "the details host imports '${names}' from WhereaboutsDetails.dll")
endif()

pkg_config(datadir --variable=datadir whereabouts)
if(NOT EXISTS "${datadir}/AllFileInfo.dat")
  message(FATAL_ERROR "datadir of whereabouts.pc, ${datadir}, holds no data set")
endif()
