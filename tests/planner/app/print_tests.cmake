# Printed reports and the print menu, written to memory and to a PRN file.
add_executable(print_test
  ${CMAKE_CURRENT_LIST_DIR}/print_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_report_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_menu_test.cpp)
target_include_directories(print_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/platform)
target_link_libraries(print_test planner_app GTest::gtest_main)
gtest_discover_tests(print_test)
