# The real cashplan prints "all" on the sample company into an empty PRN
# under the scripted screen manager; prn2pdf turns PRN into a PDF.
add_test(NAME print_all_e2e
  COMMAND ${CMAKE_COMMAND}
    -D SCRMGR=$<TARGET_FILE:scrmgr>
    -D CASHPLAN=$<TARGET_FILE:cashplan>
    -D SAMPLE_DIR=${CMAKE_BINARY_DIR}/sample
    -D PRN2PDF=${CMAKE_SOURCE_DIR}/tools/prn2pdf
    -D REPLIES=${CMAKE_CURRENT_LIST_DIR}/print/print_all.replies
    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/print_all
    -P ${CMAKE_CURRENT_LIST_DIR}/print/print_all.cmake)
