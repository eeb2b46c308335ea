# The real cashplan under the scripted screen manager on a small fixture
# company (screens/): a view of each kind, an estimate and an exchange rate
# changed, and the final cash recalculated to the value worked out by hand.
add_test(NAME screens_e2e
  COMMAND ${CMAKE_COMMAND}
    -D SCRMGR=$<TARGET_FILE:scrmgr>
    -D CASHPLAN=$<TARGET_FILE:cashplan>
    -D MKSAMPLE=$<TARGET_FILE:mksample>
    -D COMPANYDATA=$<TARGET_FILE:companydata>
    -D FIXTURE_DIR=${CMAKE_CURRENT_LIST_DIR}/screens
    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screens_e2e
    -P ${CMAKE_CURRENT_LIST_DIR}/screens/screens_e2e.cmake)
