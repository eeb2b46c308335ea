# scrmgr --script from the command line: --drive reaches the child, the
# transcript is the golden one and the exit status is the child's.
execute_process(
  COMMAND ${SCRMGR} --script ${FIXTURES}/full_run.script --drive a=/tmp/drive-a ${FAKE}
  OUTPUT_VARIABLE transcript RESULT_VARIABLE status)
file(READ ${FIXTURES}/full_run.transcript expected)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}")
endif()
if(NOT transcript STREQUAL expected)
  message(FATAL_ERROR "transcript differs:\n${transcript}")
endif()
execute_process(
  COMMAND ${SCRMGR} --script ${FIXTURES}/escapes_then_runs_out.script ${FAKE}
  OUTPUT_VARIABLE transcript RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 3 OR NOT errors MATCHES "fake child: input from the screen manager ended")
  message(FATAL_ERROR "a script that runs out: status ${status}, stderr '${errors}'")
endif()
