# The browser tests join the suite once ./scripts/web.sh has built the site
# (build-web/site) and installed the test driver (--test-deps): each test of
# tests/web/run.mjs, and every script of scenarios/ run in the page, is a test of
# its own, named web.NAME.
set(PI_WEB_SITE ${CMAKE_SOURCE_DIR}/build-web/site CACHE PATH "The browser build's site, for the browser tests")
option(PI_BROWSER_TESTS "Run the browser tests when the site is there (one build of the suite is enough)" ON)
find_program(PI_NODE node)
if(PI_BROWSER_TESTS AND PI_NODE AND EXISTS ${PI_WEB_SITE}/index.html AND EXISTS ${CMAKE_SOURCE_DIR}/tests/web/node_modules/puppeteer-core)
  execute_process(COMMAND ${PI_NODE} ${CMAKE_SOURCE_DIR}/tests/web/run.mjs --list
                  OUTPUT_VARIABLE pi_web_tests RESULT_VARIABLE pi_web_listed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(pi_web_listed EQUAL 0)
    string(REPLACE "\n" ";" pi_web_tests "${pi_web_tests}")
    # the tests of the page on the real games server run the one this build makes
    set(pi_web_server_args)
    if(PI_BUILD_SERVER)
      set(pi_web_server_args --games-server $<TARGET_FILE:planet-idle-server>)
    endif()
    foreach(name ${pi_web_tests})
      string(REPLACE ":" "." test_name "${name}")
      add_test(NAME web.${test_name}
               COMMAND ${PI_NODE} ${CMAKE_SOURCE_DIR}/tests/web/run.mjs --site ${PI_WEB_SITE}
                       --desktop $<TARGET_FILE:planet-idle> ${pi_web_server_args} ${name})
      set_tests_properties(web.${test_name} PROPERTIES TIMEOUT 300 LABELS browser)
    endforeach()
    # every character of the game's texts, in headers too, is in the fonts the page ships
    add_test(NAME web.the-fonts-hold-every-character-of-the-game
             COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/web/font_covers.py ${PI_WEB_SITE} ${CMAKE_SOURCE_DIR})
    set_tests_properties(web.the-fonts-hold-every-character-of-the-game PROPERTIES LABELS browser)
    # the site is rebuilt by web.sh; the list of tests follows its driver
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/run.mjs)
  endif()
elseif(PI_BROWSER_TESTS)
  message(STATUS "Browser tests left out: run ./scripts/web.sh --no-serve --test-deps to add them")
endif()

# The font is cut to the characters of the game's texts, and a text that needs one the
# font lacks stops the build: a planted snowman must fail the check.
find_program(PI_PYFTSUBSET pyftsubset)
if(PI_PYFTSUBSET AND EXISTS /usr/share/fonts/truetype/nanum/NanumGothic.ttf AND EXISTS /usr/bin/python3)
  file(WRITE ${CMAKE_BINARY_DIR}/web-font-check/texts-ok.cpp "const char* kText = \"발사 버튼 100번 누르기\";\n")
  file(WRITE ${CMAKE_BINARY_DIR}/web-font-check/texts-missing.cpp "const char* kText = \"눈사람 ☃\";\n")
  add_test(NAME web.font-subset-keeps-the-game-characters
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/tools/font_subset.py ${CMAKE_BINARY_DIR}/web-font-check/ok
                   /usr/share/fonts/truetype/nanum/NanumGothic.ttf --texts ${CMAKE_BINARY_DIR}/web-font-check/texts-ok.cpp)
  add_test(NAME web.font-subset-stops-on-a-missing-character
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/tools/font_subset.py ${CMAKE_BINARY_DIR}/web-font-check/missing
                   /usr/share/fonts/truetype/nanum/NanumGothic.ttf --texts ${CMAKE_BINARY_DIR}/web-font-check/texts-missing.cpp)
  # it passes on the message that names the character and the file using it
  set_tests_properties(web.font-subset-stops-on-a-missing-character PROPERTIES
                       PASS_REGULAR_EXPRESSION "has no U\\+2603 .* used in .*texts-missing.cpp")
endif()
