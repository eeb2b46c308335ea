# cashplan run as a program adds an other party's H3 bank loan through its
# menus, shows it in the home-office views, and books it again after a restart.
add_executable(others_e2e_test ${CMAKE_CURRENT_LIST_DIR}/others/others_e2e_test.cpp)
target_link_libraries(others_e2e_test channel platform test_support GTest::gtest_main)
target_compile_definitions(others_e2e_test PRIVATE
  CASHPLAN="$<TARGET_FILE:cashplan>"
  REPLIES_DIR="${CMAKE_CURRENT_LIST_DIR}/others")
add_dependencies(others_e2e_test cashplan sample_company)
gtest_discover_tests(others_e2e_test)
