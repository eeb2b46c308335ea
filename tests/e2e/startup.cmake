# cashplan's start-up and end, run as a real program on the sample company
# (under scrmgr --script, its transcript checked against those in startup/)
# and on small fixtures.
add_executable(startup_e2e_test ${CMAKE_CURRENT_LIST_DIR}/startup/startup_e2e_test.cpp)
target_link_libraries(startup_e2e_test channel platform test_support GTest::gtest_main)
target_compile_definitions(startup_e2e_test PRIVATE
  CASHPLAN="$<TARGET_FILE:cashplan>"
  SCRMGR="$<TARGET_FILE:scrmgr>"
  TRANSCRIPT_DIR="${CMAKE_CURRENT_LIST_DIR}/startup")
add_dependencies(startup_e2e_test cashplan scrmgr sample_company)
gtest_discover_tests(startup_e2e_test)
