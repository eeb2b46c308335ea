# Builds the fixture company, runs cashplan on it with views_and_inputs.replies
# and checks the transcript and the saved company data.
# Called with -D SCRMGR= CASHPLAN= MKSAMPLE= COMPANYDATA= FIXTURE_DIR= WORK_DIR=.
#
# The fixture's area 1 holds 10000 CROWN and 1000 MARK, every rate is 0 and a
# MARK is worth 2 CROWN, so its final cash is 10000 + 2 x 1000 = 12000. The
# run sets the other expenses of area 1 to 3000 and the value of MARK to
# 2.5: 10000 - 3000 + 2.5 x 1000 = 9500.

function(fail what)
  message(FATAL_ERROR "screens e2e: ${what}")
endfunction()

function(expect_line text line)
  string(FIND "${text}" "${line}\n" at)
  if(at LESS 0)
    fail("the transcript has no line \"${line}\"")
  endif()
endfunction()

function(expect_match text pattern what)
  if(NOT text MATCHES "${pattern}")
    fail("${what} (no match for ${pattern})")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${MKSAMPLE} ${WORK_DIR}/company ${FIXTURE_DIR} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  fail("mksample could not build the fixture: ${errors}")
endif()

execute_process(
  COMMAND ${SCRMGR} --script ${FIXTURE_DIR}/views_and_inputs.replies ${CASHPLAN}
  WORKING_DIRECTORY ${WORK_DIR}/company
  OUTPUT_FILE ${WORK_DIR}/transcript.txt
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  fail("cashplan under scrmgr ended with ${status}: ${errors}")
endif()
file(READ ${WORK_DIR}/transcript.txt transcript)
expect_line("${transcript}" "[exit status 0]")

# The main menu before and after the changes.
string(FIND "${transcript}" "> DISPLAY,FINALCASH,          1,=        12000.0000000000\n" before)
string(FIND "${transcript}" "> DISPLAY,FINALCASH,          1,=        9500.00000000000\n" after)
if(before LESS 0 OR after LESS before)
  fail("the main menu does not show a final cash of 12000 and then 9500 for area 1")
endif()

# One view of each kind, with the values the fixture gives.
foreach(title "RECEIPTS" "FINAL CALCULATIONS" "BALANCE" "DISBURSEMENTS")
  expect_line("${transcript}" "> DISPLAY,TIPO,=${title}")
endforeach()
expect_match("${transcript}" "LISTA, +10,=FINAL CASH +[^0-9\n]+12000\\.\n" "area 1's final results")
expect_match("${transcript}" "LISTA, +3,=FINAL BALANCE FOR MARK +[^0-9\n]+1000\\.\n" "area 1's MARK balance")
expect_match("${transcript}" "LISTA, +1,=Initial Holdings +[^0-9\n]+10000\\.\n" "area 1's receipts")
expect_match("${transcript}" "DISPLAY,CUR,=CROWN\n> DISPLAY,TIPO,=DISBURSEMENTS" "the home office in CROWN")
expect_match("${transcript}" "LISTA, +8,=CROWN sale " "the home office's CROWN sale line")

# The estimate typed in, and the exchange-rate grid rebuilt at once.
expect_match("${transcript}" "LISTA, +15,=Other Expenses -Local Currency- for contingencies +[^0-9\n]+3000\\.00\n"
  "the changed estimate")
expect_line("${transcript}" "> DISPLAY,R,          1=       0.400000000000000")

# The saved company data carries the new currency value.
execute_process(COMMAND ${COMPANYDATA} dump ${WORK_DIR}/company/COMPANY.DAT
  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("companydata could not read the saved COMPANY.DAT")
endif()
expect_match("${dump}" "currency_value\\(2\\) = 2\\.5\n" "the saved value of MARK")
message(STATUS "screens e2e: final cash 12000, then 9500 after the changes")
