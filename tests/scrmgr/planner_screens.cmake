# The planner's screens against scripted runs of the real cashplan on the
# sample company (fixtures and test in planner_screens/).
add_executable(planner_screens_test ${CMAKE_CURRENT_LIST_DIR}/planner_screens/planner_screens_test.cpp)
target_link_libraries(planner_screens_test scrmgr_core channel test_support GTest::gtest_main)
target_compile_definitions(planner_screens_test PRIVATE
  CASHPLAN="$<TARGET_FILE:cashplan>"
  SCREENS_DIR="${CMAKE_SOURCE_DIR}/screens"
  REPLIES_DIR="${CMAKE_CURRENT_LIST_DIR}/planner_screens")
add_dependencies(planner_screens_test cashplan sample_company)
gtest_discover_tests(planner_screens_test)
