# Start-up and end of cashplan, driven through a scripted channel.
add_executable(startup_test ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp)
target_include_directories(startup_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform ${CMAKE_SOURCE_DIR}/tests/planner/data)
target_link_libraries(startup_test planner_startup GTest::gtest_main)
gtest_discover_tests(startup_test)
