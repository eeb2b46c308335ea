# Runs the real TRAVONAL under the scripted screen manager on a copy of the
# sample company: an x-y chart, the ratio chart, then a bar chart with its
# table and worksheet. Checks the image HSGRUN.EXE leaves, the table on the
# transcript and the worksheet.
# Called with -D SCRMGR= TRAVONAL= BIN_DIR= SAMPLE_DIR= REPLIES= WORK_DIR=.

function(fail what)
  message(FATAL_ERROR "graph e2e: ${what}")
endfunction()

function(expect_in text pattern where)
  string(FIND "${text}" "${pattern}" at)
  if(at LESS 0)
    fail("${where} does not hold \"${pattern}\"")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/company)
file(COPY ${SAMPLE_DIR}/COMPANY.DAT ${SAMPLE_DIR}/COMPANY.DBK DESTINATION ${WORK_DIR}/company)

# HSGRUN.EXE is found along PATH, as at a participant's desk.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SUITE_SCREEN "PATH=${BIN_DIR}:$ENV{PATH}"
          ${SCRMGR} --script ${REPLIES} ${TRAVONAL}
  WORKING_DIRECTORY ${WORK_DIR}/company
  OUTPUT_FILE ${WORK_DIR}/transcript.txt
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  fail("TRAVONAL under scrmgr ended with ${status}: ${errors}")
endif()
file(READ ${WORK_DIR}/transcript.txt transcript)

# The last chart drawn was the bar chart of S1.
foreach(image G1.SVG G1.PNG)
  if(NOT EXISTS ${WORK_DIR}/company/${image})
    fail("no ${image} was drawn")
  endif()
endforeach()
file(READ ${WORK_DIR}/company/G1.SVG svg)
foreach(text "SALES VS MKTG COST FOR XENOLUX IN NORVALE" "COGS" "ADVERT." "C&amp;A" "SALES" "Q 1" "Q12")
  expect_in("${svg}" "<text>${text}</text>" "G1.SVG")
endforeach()
foreach(gone G.TMP G1.HSD)
  if(EXISTS ${WORK_DIR}/company/${gone})
    fail("${gone} was left behind")
  endif()
endforeach()

# The table of the chart went to the screen manager.
expect_in("${transcript}" "> USE,TABLA.AID" "the transcript")
expect_in("${transcript}" "> DISPLAY,TABLENAME=SALES VS MKTG COST FOR XENOLUX IN NORVALE" "the transcript")
expect_in("${transcript}" "> DISPLAY,Y,         70=" "the transcript")
expect_in("${transcript}" "> MERGE,GRICONTB.AID" "the transcript")
expect_in("${transcript}" "> SCREEN,RECOVER,P,          2" "the transcript")
expect_in("${transcript}" "> MODE,          3" "the transcript")

# The worksheet: title, header, one line per period of the window.
if(NOT EXISTS ${WORK_DIR}/company/SALES.WKS)
  fail("the worksheet SALES.WKS was not written")
endif()
file(STRINGS ${WORK_DIR}/company/SALES.WKS sheet)
list(LENGTH sheet sheet_lines)
if(NOT sheet_lines EQUAL 14)
  fail("the worksheet has ${sheet_lines} lines, expected 14")
endif()
list(GET sheet 1 header)
if(NOT header MATCHES "^\"           Q\",\"COGS        \",\"ADVERT\\.     \",\"C&A         \",\"SALES       \",\"")
  fail("unexpected worksheet header: ${header}")
endif()
list(GET sheet 13 last)
if(NOT last MATCHES "^       12\\.00,")
  fail("unexpected last worksheet line: ${last}")
endif()
message(STATUS "graph e2e: chart drawn, table shown, worksheet saved")
