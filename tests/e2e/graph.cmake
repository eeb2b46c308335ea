# TRAVONAL run as a program on the sample company under the scripted screen
# manager: it draws charts through HSGRUN.EXE, shows a table, saves a worksheet.
add_test(NAME graph_run_e2e
  COMMAND ${CMAKE_COMMAND}
    -D SCRMGR=$<TARGET_FILE:scrmgr>
    -D TRAVONAL=$<TARGET_FILE:TRAVONAL>
    -D BIN_DIR=$<TARGET_FILE_DIR:hsgrun>
    -D SAMPLE_DIR=${CMAKE_BINARY_DIR}/sample
    -D REPLIES=${CMAKE_CURRENT_LIST_DIR}/graph/graph_run.replies
    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/graph_run
    -P ${CMAKE_CURRENT_LIST_DIR}/graph/graph_run.cmake)
