# Process tests under wine. The test host .exe, a copy of the real DLL and
# the testing DLL lie in dll-host/ beside the tests. The tests run with their
# current folder on the tree's test drive T: (tests/windows/wine_tests.cmake),
# where the real DLL's update folder \SystemData\TelCodeDataUpd\ lies and
# the testing DLL's T:\TestingUpd\.
set(WHEREABOUTS_DLL_HOST_DIR ${CMAKE_CURRENT_BINARY_DIR}/dll-host)
set(WHEREABOUTS_TEST_DRIVE "T:")

add_executable(whereabouts_test_host test_host.cpp)
target_include_directories(whereabouts_test_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(whereabouts_test_host PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${WHEREABOUTS_DLL_HOST_DIR})

add_custom_target(whereabouts_dll_host_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:whereabouts> $<TARGET_FILE:whereabouts-data>
          ${WHEREABOUTS_DLL_HOST_DIR}/
  VERBATIM)
add_dependencies(whereabouts_dll_host_files whereabouts whereabouts-data whereabouts_test_host)

# The testing DLL: as on Linux, with GetWhereabouts and the role report as
# its undecorated exports.
set(WHEREABOUTS_TESTING_UPDATE_DIR "${WHEREABOUTS_TEST_DRIVE}\\TestingUpd\\")
string(REPLACE "\\" "\\\\" WHEREABOUTS_TESTING_UPDATE_DIR_LITERAL "${WHEREABOUTS_TESTING_UPDATE_DIR}")
add_library(whereabouts_testing SHARED
  ${WHEREABOUTS_LIBRARY_ENTRY} testing_settings.cpp)
target_link_libraries(whereabouts_testing PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,whereabouts_core>")
target_compile_definitions(whereabouts_testing PRIVATE
  "WHEREABOUTS_TESTING_UPDATE_DIR=\"${WHEREABOUTS_TESTING_UPDATE_DIR_LITERAL}\""
  "WHEREABOUTS_TESTING_SECTION_SUFFIX=\"${WHEREABOUTS_TESTING_SECTION_SUFFIX}\"")
# GetWhereabouts is exported through the library's module definition.
target_link_options(whereabouts_testing PRIVATE -static "-Wl,--kill-at" ${WHEREABOUTS_EXPORTS_DEF})
set_target_properties(whereabouts_testing PROPERTIES
  OUTPUT_NAME WhereaboutsTesting
  PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${WHEREABOUTS_DLL_HOST_DIR})

# The shared region through the testing DLL, as on Linux.
add_executable(dataset_process_tests shared_region_process_test.cpp data_set_retry_process_test.cpp
  update_install_process_test.cpp run_settings.cpp)
set_target_properties(dataset_process_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(dataset_process_tests PRIVATE whereabouts_core GTest::gtest_main)
add_dependencies(dataset_process_tests whereabouts_testing whereabouts_test_host whereabouts_dll_host_files)
target_compile_definitions(dataset_process_tests PRIVATE
  "WHEREABOUTS_TEST_HOST=\"dll-host/whereabouts_test_host.exe\""
  "WHEREABOUTS_DATA_TOOL=\"dll-host/whereabouts-data.exe\""
  "WHEREABOUTS_TESTING_LIBRARY=\"dll-host/WhereaboutsTesting.dll\""
  "WHEREABOUTS_TESTING_UPDATE_DIR=\"${WHEREABOUTS_TESTING_UPDATE_DIR_LITERAL}\""
  "WHEREABOUTS_TESTING_SECTION_SUFFIX=\"${WHEREABOUTS_TESTING_SECTION_SUFFIX}\"")
gtest_discover_tests(dataset_process_tests
  WORKING_DIRECTORY ${WHEREABOUTS_WINE_TEST_DRIVE}
  PROPERTIES RESOURCE_LOCK whereabouts_sections TIMEOUT 300)

# The real Whereabouts.dll, copied beside a host of the tests' own.
add_executable(dataset_dll_process_tests dll_process_test.cpp)
set_target_properties(dataset_dll_process_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(dataset_dll_process_tests PRIVATE whereabouts_core GTest::gtest_main)
target_compile_definitions(dataset_dll_process_tests PRIVATE
  "WHEREABOUTS_TEST_DRIVE=\"${WHEREABOUTS_TEST_DRIVE}\"")
add_dependencies(dataset_dll_process_tests whereabouts_dll_host_files)
gtest_discover_tests(dataset_dll_process_tests
  WORKING_DIRECTORY ${WHEREABOUTS_WINE_TEST_DRIVE}
  PROPERTIES RESOURCE_LOCK whereabouts_sections TIMEOUT 300)
