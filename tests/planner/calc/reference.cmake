# The engine checked against an independent reference on generated companies.
set(refcalc_dir ${CMAKE_CURRENT_LIST_DIR}/reference)
add_executable(planner_calc_reference_test
  ${refcalc_dir}/reference_calc.cpp
  ${refcalc_dir}/scenario_generator.cpp
  ${refcalc_dir}/reference_rules_test.cpp
  ${refcalc_dir}/skipped_records_test.cpp
  ${refcalc_dir}/differential_test.cpp)
target_include_directories(planner_calc_reference_test PRIVATE ${refcalc_dir})
target_link_libraries(planner_calc_reference_test planner_calc GTest::gtest_main)
gtest_discover_tests(planner_calc_reference_test)
target_compile_definitions(planner_calc_reference_test PRIVATE REFCALC_SAMPLE_DIR="${CMAKE_BINARY_DIR}/sample")
target_link_libraries(planner_calc_reference_test planner_data)
add_dependencies(planner_calc_reference_test sample_company)
