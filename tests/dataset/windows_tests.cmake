# The real Whereabouts.dll across processes under wine. The test host .exe
# and a copy of the DLL lie in dll-host/ beside the tests, which copy both
# into a folder of their own for each host. The tests run with their current
# folder on the tree's test drive (T:), where the DLL's update folder
# \SystemData\TelCodeDataUpd\ lies.
set(WHEREABOUTS_DLL_HOST_DIR ${CMAKE_CURRENT_BINARY_DIR}/dll-host)

add_executable(whereabouts_test_host test_host.cpp)
target_include_directories(whereabouts_test_host PRIVATE ${PROJECT_SOURCE_DIR}/include)
set_target_properties(whereabouts_test_host PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${WHEREABOUTS_DLL_HOST_DIR})

add_custom_target(whereabouts_dll_host_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:whereabouts> ${WHEREABOUTS_DLL_HOST_DIR}/
  VERBATIM)
add_dependencies(whereabouts_dll_host_files whereabouts whereabouts_test_host)

add_executable(dataset_dll_process_tests dll_process_test.cpp)
set_target_properties(dataset_dll_process_tests PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(dataset_dll_process_tests PRIVATE whereabouts_core GTest::gtest_main)
target_compile_definitions(dataset_dll_process_tests PRIVATE "WHEREABOUTS_TEST_DRIVE=\"T:\"")
add_dependencies(dataset_dll_process_tests whereabouts_dll_host_files)
gtest_discover_tests(dataset_dll_process_tests
  WORKING_DIRECTORY ${WHEREABOUTS_WINE_TEST_DRIVE}
  PROPERTIES RESOURCE_LOCK whereabouts_sections TIMEOUT 300)
