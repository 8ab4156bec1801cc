# The browser tests join the suite once ./scripts/web.sh has built the site
# (build-web/site) and installed the test driver (--test-deps): each test of
# tests/web/run.mjs, and every script of scenarios/ run in the page, is a test of
# its own, named web.NAME.
set(PI_WEB_SITE ${CMAKE_SOURCE_DIR}/build-web/site CACHE PATH "The browser build's site, for the browser tests")
find_program(PI_NODE node)
if(PI_NODE AND EXISTS ${PI_WEB_SITE}/index.html AND EXISTS ${CMAKE_SOURCE_DIR}/tests/web/node_modules/puppeteer-core)
  execute_process(COMMAND ${PI_NODE} ${CMAKE_SOURCE_DIR}/tests/web/run.mjs --list
                  OUTPUT_VARIABLE pi_web_tests RESULT_VARIABLE pi_web_listed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(pi_web_listed EQUAL 0)
    string(REPLACE "\n" ";" pi_web_tests "${pi_web_tests}")
    foreach(name ${pi_web_tests})
      string(REPLACE ":" "." test_name "${name}")
      add_test(NAME web.${test_name}
               COMMAND ${PI_NODE} ${CMAKE_SOURCE_DIR}/tests/web/run.mjs --site ${PI_WEB_SITE}
                       --desktop $<TARGET_FILE:planet-idle> ${name})
      set_tests_properties(web.${test_name} PROPERTIES TIMEOUT 300 LABELS browser)
    endforeach()
    # the site is rebuilt by web.sh; the list of tests follows its driver
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/run.mjs)
  endif()
else()
  message(STATUS "Browser tests left out: run ./scripts/web.sh --no-serve --test-deps to add them")
endif()
