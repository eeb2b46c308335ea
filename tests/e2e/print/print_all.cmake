# Runs the real cashplan under the scripted screen manager on a copy of the
# sample company, prints "all" into an empty PRN, turns PRN into a PDF and
# checks that both hold the four reports.
# Called with -D SCRMGR= CASHPLAN= SAMPLE_DIR= PRN2PDF= REPLIES= WORK_DIR=.

function(fail what)
  message(FATAL_ERROR "print e2e: ${what}")
endfunction()

function(count_of text pattern out)
  string(REGEX MATCHALL "${pattern}" found "${text}")
  list(LENGTH found n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/company)
file(GLOB sample_files ${SAMPLE_DIR}/*)
file(COPY ${sample_files} DESTINATION ${WORK_DIR}/company)
file(WRITE ${WORK_DIR}/company/PRN "")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=SUITE_PRINTER
          "SUITE_HEADING_AUTHORS=E2E AUTHORS"
          "SUITE_HEADING_TITLE=SAMPLE COMPANY REPORT"
          "SUITE_HEADING_INSTITUTION=TEST INSTITUTE"
          ${SCRMGR} --script ${REPLIES} ${CASHPLAN}
  WORKING_DIRECTORY ${WORK_DIR}/company
  OUTPUT_FILE ${WORK_DIR}/transcript.txt
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  fail("cashplan under scrmgr ended with ${status}: ${errors}")
endif()
file(READ ${WORK_DIR}/transcript.txt transcript)
count_of("${transcript}" "PRINTING, PLEASE WAIT\\.\\.\\." printing)
if(NOT printing EQUAL 1)
  fail("expected one PRINTING message in the transcript, found ${printing}")
endif()

# Each report starts with the 16 printer codes of the decision forms header
# (16 x I3 from position 31), right after the previous report's CR LF.
file(STRINGS ${WORK_DIR}/company/DECFOR.TXT header LIMIT_COUNT 1)
set(codes_hex "")
foreach(i RANGE 0 15)
  math(EXPR at "30 + 3 * ${i}")
  string(SUBSTRING "${header}" ${at} 3 code)
  string(STRIP "${code}" code)
  if(code STREQUAL "")
    set(code 0)
  endif()
  math(EXPR byte "${code} & 255" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${byte}" 2 -1 byte)
  string(LENGTH "${byte}" len)
  if(len EQUAL 1)
    set(byte "0${byte}")
  endif()
  string(APPEND codes_hex "${byte}")
endforeach()
string(TOLOWER "${codes_hex}" codes_hex)
file(READ ${WORK_DIR}/company/PRN prn_hex HEX)
string(SUBSTRING "${prn_hex}" 0 32 first_codes)
if(NOT first_codes STREQUAL codes_hex)
  fail("PRN does not start with the printer codes ${codes_hex}: ${first_codes}")
endif()
count_of("${prn_hex}" "0d0a${codes_hex}" later_reports)
if(NOT later_reports EQUAL 3)
  fail("expected three more reports after the first one, found ${later_reports}")
endif()
string(LENGTH "${prn_hex}" prn_length)
math(EXPR tail_at "${prn_length} - 4")
string(SUBSTRING "${prn_hex}" ${tail_at} 4 tail)
if(NOT tail STREQUAL "0d0a")
  fail("PRN does not end with the final CR LF")
endif()

# The plain pages: one per page heading, each report numbered from 1.
execute_process(COMMAND ${PRN2PDF} --text ${WORK_DIR}/company/PRN
  OUTPUT_FILE ${WORK_DIR}/pages.txt RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("prn2pdf --text failed")
endif()
file(READ ${WORK_DIR}/pages.txt pages)
string(ASCII 12 form_feed)
count_of("${pages}" "${form_feed}" feeds)
math(EXPR page_count "${feeds} + 1")
count_of("${pages}" "PAGE: [0-9][0-9][0-9]" headings)
count_of("${pages}" "PAGE: 001" first_pages)
count_of("${pages}" "ESTIMATES FOR" estimates)
count_of("${pages}" "FINAL RESULTS \\(IN LOCAL CURRENCY" area_finals)
count_of("${pages}" "FINAL BALANCE FOR HOME OFFICE CURRENCY" home_balances)
count_of("${pages}" "E2E AUTHORS" authors)
if(NOT headings EQUAL page_count OR NOT authors EQUAL page_count)
  fail("${page_count} pages but ${headings} page headings with ${authors} author lines")
endif()
if(NOT first_pages EQUAL 4 OR NOT estimates EQUAL 4 OR NOT area_finals EQUAL 3 OR NOT home_balances EQUAL 1)
  fail("expected 4 reports (first pages ${first_pages}, estimates ${estimates}, area finals ${area_finals}, home office ${home_balances})")
endif()

# The PDF: one PDF page per printed page, and the texts on them.
execute_process(COMMAND ${PRN2PDF} ${WORK_DIR}/company/PRN ${WORK_DIR}/report.pdf RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK_DIR}/report.pdf)
  fail("prn2pdf did not write the PDF")
endif()
execute_process(
  COMMAND gs -q -dNODISPLAY -dNOSAFER -c "(${WORK_DIR}/report.pdf) (r) file runpdfbegin pdfpagecount = quit"
  OUTPUT_VARIABLE pdf_pages OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT pdf_pages EQUAL page_count)
  fail("the PDF has ${pdf_pages} pages, the printout ${page_count}")
endif()
execute_process(
  COMMAND gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- ${WORK_DIR}/report.pdf
  OUTPUT_VARIABLE pdf_text RESULT_VARIABLE status)
foreach(text "ESTIMATES FOR" "CASH FLOW FOR LOCAL CURRENCY" "FINAL CASH" "TEST INSTITUTE")
  string(FIND "${pdf_text}" "${text}" at)
  if(at LESS 0)
    fail("the PDF does not show \"${text}\"")
  endif()
endforeach()
message(STATUS "print e2e: ${page_count} pages printed and in the PDF")
