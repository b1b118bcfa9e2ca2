# `cpack -G ZIP` in the build tree BUILD writes
# Whereabouts-VERSION-ZIP_ARCH.zip (win32 or win64); unpacked into a folder
# whose name has a space and non-ASCII letters, as integrators' folders
# have, it holds what integrators ship and link, for the architecture of
# this build (FORMAT) and stripped; the MSVC-style host links against its
# lib\Whereabouts.lib (msvc_host/check_msvc_host.cmake). With RUN, hosts
# run from its bin\: the legacy host LEGACY_HOST (LoadLibraryW beside its
# .exe) and the MSVC-style host, and each must print the README's answers.
include(${CMAKE_CURRENT_LIST_DIR}/pe_file.cmake)
set(out ${WORK}/package)
set(PREFIX "${WORK}/zip test/目录 ünï")
file(REMOVE_RECURSE ${out} "${PREFIX}")
file(MAKE_DIRECTORY ${out} "${PREFIX}")
execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD}/CPackConfig.cmake -B ${out}
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
set(zip ${out}/Whereabouts-${VERSION}-${ZIP_ARCH}.zip)
if(NOT rc EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack wrote no ${zip}:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zip}")
endif()

set(expected bin/Whereabouts.dll bin/WhereaboutsDetails.dll bin/whereabouts.exe bin/whereabouts-data.exe
    bin/TelCodeData/AllFileInfo.dat bin/TelCodeData/HandSetCode_13.dat
    include/whereabouts.h include/whereabouts_details.h
    lib/Whereabouts.lib lib/libWhereabouts.dll.a lib/Whereabouts.def
    lib/WhereaboutsDetails.lib lib/libWhereaboutsDetails.dll.a lib/WhereaboutsDetails.def
    lib/pkgconfig/whereabouts.pc lib/pkgconfig/whereabouts_details.pc
    lib/cmake/Whereabouts/WhereaboutsConfig.cmake
    README.md docs/windows.md docs/c.md docs/data-format.md TelCodeData-README.md TelCodeData-LICENSE.txt)
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not in the ZIP: ${file}")
  endif()
endforeach()
file(GLOB binaries "${PREFIX}/bin/*.dll" "${PREFIX}/bin/*.exe")
foreach(binary IN LISTS binaries)
  pe_expect_format("${binary}")
  pe_expect_stripped("${binary}")
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/msvc_host/check_msvc_host.cmake)
if(RUN)
  file(COPY ${LEGACY_HOST} DESTINATION "${PREFIX}/bin")
  get_filename_component(legacy ${LEGACY_HOST} NAME)
  set(COMMAND ${LAUNCHER} "${PREFIX}/bin/${legacy}")
  include(${CMAKE_CURRENT_LIST_DIR}/../command/check_readme_example.cmake)
endif()
