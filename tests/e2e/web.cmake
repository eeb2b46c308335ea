# The web screen manager in a real headless Chromium (skipped, status 77,
# when chromium, chromedriver or python3-selenium are not installed).
if(TARGET scrmgr AND TARGET cashplan AND TARGET TRAVONAL AND TARGET hsgrun AND TARGET mksample)
  add_test(NAME web_browser
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/web/browser_test.py
      $<TARGET_FILE:scrmgr> ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_BINARY_DIR}/sample
      ${CMAKE_SOURCE_DIR}/tools/sample $<TARGET_FILE:mksample> ${CMAKE_BINARY_DIR}/test-artefacts/web)
  set_tests_properties(web_browser PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77 LABELS browser)
endif()

# The class server over HTTPS with two teams at once, a browser profile each.
if(TARGET scrmgr AND TARGET cashplan AND TARGET mksample)
  add_test(NAME class_browser
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/web/class_browser_test.py
      $<TARGET_FILE:scrmgr> ${CMAKE_BINARY_DIR}/sample ${CMAKE_SOURCE_DIR}/tools/sample $<TARGET_FILE:mksample>
      ${CMAKE_BINARY_DIR}/test-artefacts/class)
  set_tests_properties(class_browser PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77 LABELS browser)
endif()
