# The instructor's tools, cashplan --summary and --export, run as the real
# program and compared with what the planner shows under scrmgr --script.
add_executable(class_tools_e2e_test ${CMAKE_CURRENT_LIST_DIR}/class_tools/class_tools_e2e_test.cpp)
find_package(nlohmann_json REQUIRED)
target_link_libraries(class_tools_e2e_test planner_app channel platform test_support nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(class_tools_e2e_test PRIVATE
  CASHPLAN="$<TARGET_FILE:cashplan>"
  SCRMGR="$<TARGET_FILE:scrmgr>"
  SAMPLE_DIR="${CMAKE_BINARY_DIR}/sample"
  REPLIES_DIR="${CMAKE_CURRENT_LIST_DIR}/class_tools")
add_dependencies(class_tools_e2e_test cashplan scrmgr sample_company)
gtest_discover_tests(class_tools_e2e_test)
