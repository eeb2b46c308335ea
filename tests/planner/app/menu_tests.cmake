# Main and input menus, driven through a scripted channel.
add_executable(menu_test ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp)
target_include_directories(menu_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/planner/calc)
target_link_libraries(menu_test planner_app GTest::gtest_main)
gtest_discover_tests(menu_test)
