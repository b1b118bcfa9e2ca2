# Sections across real Windows processes: each holder is a section_holder
# started by the tests, which find it beside themselves.
add_executable(section_holder section_holder.cpp)
target_link_libraries(section_holder PRIVATE whereabouts_core)

add_executable(platform_section_process_tests section_processes_test.cpp)
target_link_libraries(platform_section_process_tests PRIVATE whereabouts_core GTest::gtest_main)
add_dependencies(platform_section_process_tests section_holder)
gtest_discover_tests(platform_section_process_tests
  PROPERTIES RESOURCE_LOCK whereabouts_sections TIMEOUT 300)
