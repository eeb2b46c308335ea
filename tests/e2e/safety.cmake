# Both programs run on a copy of the sample company as a shared folder goes
# wrong: two at once, a file replaced during the session, a file-size limit,
# hostile names, planted links, teammates' and read-only files, a hanging print
# command, kills at random moments (SUITE_KILL_RUNS sets their number).
add_executable(safety_e2e_test ${CMAKE_CURRENT_LIST_DIR}/safety/safety_e2e_test.cpp)
target_link_libraries(safety_e2e_test test_support GTest::gtest_main)
target_compile_definitions(safety_e2e_test PRIVATE
  CASHPLAN="$<TARGET_FILE:cashplan>"
  TRAVONAL="$<TARGET_FILE:TRAVONAL>"
  PRN2PDF="${CMAKE_SOURCE_DIR}/tools/prn2pdf"
  SAMPLE_DIR="${CMAKE_BINARY_DIR}/sample")
add_dependencies(safety_e2e_test cashplan TRAVONAL hsgrun sample_company)
gtest_discover_tests(safety_e2e_test PROPERTIES TIMEOUT 600)
