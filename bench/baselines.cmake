# The baselines of the benchmarks (the bare searches and the direct-index
# floors), the largest data set the format allows, and a data set loaded by
# the library's own creator code. The differential tests of the query use
# them too, so they are defined whether or not the benchmarks are built.
set(WHEREABOUTS_BENCH_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(whereabouts_bare STATIC
  ${WHEREABOUTS_BENCH_DIR}/bare_answers.cpp ${WHEREABOUTS_BENCH_DIR}/direct_index.cpp
  ${WHEREABOUTS_BENCH_DIR}/data_set_region.cpp ${WHEREABOUTS_BENCH_DIR}/largest_data_set.cpp
  ${WHEREABOUTS_BENCH_DIR}/update_data_dir.cpp)
target_link_libraries(whereabouts_bare PUBLIC whereabouts_core)
target_include_directories(whereabouts_bare PUBLIC ${WHEREABOUTS_BENCH_DIR}
  ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/dataset)
target_compile_definitions(whereabouts_bare PRIVATE
  "WHEREABOUTS_BENCH_UPDATE_DIR=\"${CMAKE_BINARY_DIR}/bench/no-update/\"")
