# The result list viewer and the cash-flow views, driven through scripted channels.
add_executable(list_viewer_test ${CMAKE_CURRENT_LIST_DIR}/list_viewer_test.cpp)
target_link_libraries(list_viewer_test planner_app GTest::gtest_main)
gtest_discover_tests(list_viewer_test)

add_executable(views_test ${CMAKE_CURRENT_LIST_DIR}/views_test.cpp)
target_link_libraries(views_test planner_app GTest::gtest_main)
gtest_discover_tests(views_test)
