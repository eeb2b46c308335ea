# graph_screens_test.cpp (in scrmgr_test) checks the screen folder and runs the
# real TRAVONAL under the scripted scrmgr on the sample company.
target_compile_definitions(scrmgr_test PRIVATE GRAPH_SCREENS_DIR="${CMAKE_SOURCE_DIR}/screens")
target_compile_definitions(scrmgr_test PRIVATE
  GRAPH_SCREENS_TRAVONAL="$<TARGET_FILE:TRAVONAL>"
  GRAPH_SCREENS_SCRMGR="$<TARGET_FILE:scrmgr>"
  GRAPH_SCREENS_SAMPLE="${CMAKE_BINARY_DIR}/sample")
add_dependencies(scrmgr_test TRAVONAL scrmgr sample_company)
