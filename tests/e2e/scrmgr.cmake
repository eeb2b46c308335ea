# The screen manager end to end: the scripted manager from the command line,
# and the terminal manager in tmux with the real programs.
add_test(NAME scrmgr_script_command_line
  COMMAND ${CMAKE_COMMAND}
    -DSCRMGR=$<TARGET_FILE:scrmgr> -DFAKE=$<TARGET_FILE:scrmgr_fake_child>
    -DFIXTURES=${CMAKE_SOURCE_DIR}/tests/scrmgr/fixtures
    -P ${CMAKE_CURRENT_LIST_DIR}/scrmgr/script_command_line.cmake)

set(scrmgr_e2e_cases
    child_message small_terminal relaunch
    planner_view planner_rate planner_form planner_print_all ctrl_c child_killed manager_signals
    travonal_chart)
foreach(case ${scrmgr_e2e_cases})
  add_test(NAME scrmgr_tmux_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scrmgr/cases.sh ${case}
      $<TARGET_FILE:scrmgr> ${CMAKE_SOURCE_DIR}/screens ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
      ${CMAKE_BINARY_DIR}/sample $<TARGET_FILE:scrmgr_fake_child>)
  set_tests_properties(scrmgr_tmux_${case} PROPERTIES TIMEOUT 90 SKIP_RETURN_CODE 77 LABELS tmux)
endforeach()

# A participant's walk at 80 x 25: each screen the walk fixes, waited for and checked.
foreach(case planner interrupted drive charts no_graph_program)
  add_test(NAME scrmgr_tmux_walk_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scrmgr/walk.sh ${case}
      $<TARGET_FILE:scrmgr> ${CMAKE_SOURCE_DIR}/screens ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
      ${CMAKE_BINARY_DIR}/sample)
  set_tests_properties(scrmgr_tmux_walk_${case} PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77 LABELS tmux)
endforeach()
