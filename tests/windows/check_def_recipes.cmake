# The commands of DOCUMENT that make import libraries from Whereabouts.def,
# run as written (dlltool as DLLTOOL, the mingw-w64 one of this build) in a
# copy of the unpacked ZIP's lib\ (PREFIX/lib): a host links against each
# made library, the MSVC-style one with lld-link (and /safeseh on x86), the
# GNU one with CC, and imports the undecorated GetWhereabouts.
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/msvc_host/msvc_target.cmake)
file(REMOVE_RECURSE ${WORK})
msvc_target(${WORK})
file(COPY "${PREFIX}/lib/Whereabouts.def" DESTINATION ${WORK})
if(ARCH STREQUAL "x86")
  set(machine i386)
  set(entry _HostMain)
else()
  set(machine i386:x86-64)
  set(entry HostMain)
endif()

file(READ ${DOCUMENT} document)
foreach(tool dlltool llvm-dlltool)
  string(REGEX MATCH "\n    (${tool} [^\n]*-d Whereabouts\\.def[^\n]*)\n" line "${document}")
  if(NOT line)
    message(FATAL_ERROR "${DOCUMENT} shows no ${tool} command for Whereabouts.def")
  endif()
  string(REPLACE "MACHINE" "${machine}" command "${CMAKE_MATCH_1}")
  separate_arguments(command UNIX_COMMAND "${command}")
  list(POP_FRONT command)
  if(tool STREQUAL "dlltool")
    list(PREPEND command ${DLLTOOL})
  else()
    list(PREPEND command ${LLVM_DLLTOOL})
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command}:\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${CLANG} --target=${msvc_triple} -ffreestanding -fno-stack-protector -O2
    "-I${PREFIX}/include" -c ${CMAKE_CURRENT_LIST_DIR}/msvc_host/msvc_host.c -o ${WORK}/msvc_host.obj
  RESULT_VARIABLE rc)
execute_process(COMMAND ${LLD_LINK} /nologo ${msvc_link_options} /nodefaultlib /entry:HostMain
    /subsystem:console /out:${WORK}/msvc_host.exe ${WORK}/msvc_host.obj ${WORK}/Whereabouts.lib
    ${WORK}/kernel32.lib
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the MSVC-style host does not link against the Whereabouts.lib made:\n${out}")
endif()
pe_expect_imports(${WORK}/msvc_host.exe Whereabouts.dll GetWhereabouts)

execute_process(COMMAND ${CC} -ffreestanding -fno-stack-protector -nostdlib -e ${entry} "-I${PREFIX}/include"
    -o ${WORK}/gnu_host.exe ${CMAKE_CURRENT_LIST_DIR}/msvc_host/msvc_host.c ${WORK}/libWhereabouts.dll.a -lkernel32
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the mingw-w64 host does not link against the libWhereabouts.dll.a made:\n${out}")
endif()
pe_expect_imports(${WORK}/gnu_host.exe Whereabouts.dll GetWhereabouts)
