# The real cashplan calculates a small fixture company under the scripted
# screen manager and shows the final cash and supplier credit worked out by hand.
add_executable(calc_e2e_test ${CMAKE_CURRENT_LIST_DIR}/calc/calc_e2e_test.cpp)
target_link_libraries(calc_e2e_test channel platform test_support GTest::gtest_main)
target_compile_definitions(calc_e2e_test PRIVATE
  CASHPLAN="$<TARGET_FILE:cashplan>"
  SCRMGR="$<TARGET_FILE:scrmgr>"
  REPLIES_DIR="${CMAKE_CURRENT_LIST_DIR}/calc")
add_dependencies(calc_e2e_test cashplan scrmgr)
gtest_discover_tests(calc_e2e_test)
