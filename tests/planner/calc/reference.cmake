# The engine checked against an independent reference on generated companies.
set(refcalc_dir ${CMAKE_CURRENT_LIST_DIR}/reference)
add_executable(planner_calc_reference_test
  ${refcalc_dir}/reference_calc.cpp
  ${refcalc_dir}/scenario_generator.cpp
  ${refcalc_dir}/reference_rules_test.cpp
  ${refcalc_dir}/skipped_records_test.cpp
  ${refcalc_dir}/differential_test.cpp)
target_include_directories(planner_calc_reference_test PRIVATE ${refcalc_dir})
target_link_libraries(planner_calc_reference_test planner_calc planner_data test_support GTest::gtest_main)
gtest_discover_tests(planner_calc_reference_test)
