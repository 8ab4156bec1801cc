# The browser build (PI_WEB, configured with emcmake by scripts/web.sh): the window's
# drawing code on SDL2's emscripten back end, the web front end in place of the
# window's main, a tool that paints the site's icons from the game's art, and the
# static site folder built around them.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
# Debian's own Python has Debian's fonttools
find_program(PI_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PI_PYTHON)
  find_program(PI_PYTHON python3 REQUIRED)
endif()

# sdl/ as on the desktop, but for fontconfig's font search: the site brings its font
file(GLOB PI_SDL_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sdl/*.cpp)
list(REMOVE_ITEM PI_SDL_SRC ${CMAKE_SOURCE_DIR}/sdl/FontSearch.cpp)
add_library(pi_sdl STATIC ${PI_SDL_SRC})
target_link_libraries(pi_sdl PUBLIC pi_engine SDL2::SDL2-static SDL2_ttf::SDL2_ttf-static)
target_compile_definitions(pi_sdl PUBLIC PI_HAVE_SDL=1)
target_compile_options(pi_sdl PUBLIC -msimd128 -msse2)
target_link_options(pi_sdl INTERFACE -msimd128)

file(GLOB PI_WEB_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.cpp)
add_executable(planet-idle ${PI_WEB_SRC})
target_link_libraries(planet-idle PRIVATE pi_game pi_sdl)
set_target_properties(planet-idle PROPERTIES SUFFIX ".js")
set(PI_WEB_LINK
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  # what SDL's audio code calls on the JavaScript side
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-js-functions.json
  # the canvas's pixel ratio and size as the page chooses them
  --js-library ${CMAKE_SOURCE_DIR}/web/CanvasPixels.js)
target_link_options(planet-idle PRIVATE ${PI_WEB_LINK} -sMODULARIZE=1 -sEXPORT_NAME=createPlanetIdle
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,cwrap,UTF8ToString,addRunDependency,removeRunDependency]"
  "-sEXPORTED_FUNCTIONS=[_main,_pi_set_paused,_pi_back,_pi_play_again,_pi_read,_pi_locate,_pi_touch_report,_pi_export_saved_game,_pi_import_saved_game,_pi_saved_game_figures,_pi_language]")

set_property(TARGET planet-idle APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/CanvasPixels.js)

# The icons: the game's own pictures painted by the window's software painter, run
# under Node.js with the build machine's files.
add_executable(pi-icons ${CMAKE_SOURCE_DIR}/web/tools/icons.cpp)
target_link_libraries(pi-icons PRIVATE pi_game pi_sdl)
set_target_properties(pi-icons PROPERTIES SUFFIX ".js")
target_link_options(pi-icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# Every text the game can draw comes from its sources and tables: the font is cut
# to those characters, and the build stops when the font lacks one of them.
set(PI_FONT_DIR /usr/share/fonts/truetype/nanum)
set(PI_SITE ${CMAKE_BINARY_DIR}/site)
# the texts live in headers too (the notices' titles, the planets' kind names)
set(PI_TEXT_FOLDERS engine platform core startup field combat stage boss collection ads scenes headless web)
set(PI_TEXT_GLOBS ${CMAKE_SOURCE_DIR}/data/*.xml)
foreach(dir ${PI_TEXT_FOLDERS})
  list(APPEND PI_TEXT_GLOBS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
endforeach()
file(GLOB_RECURSE PI_TEXT_SOURCES CONFIGURE_DEPENDS ${PI_TEXT_GLOBS})
file(GLOB PI_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
add_custom_command(
  OUTPUT ${PI_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH}
          ${PI_PYTHON} ${CMAKE_SOURCE_DIR}/web/tools/make_site.py
          --out ${PI_SITE} --page ${CMAKE_SOURCE_DIR}/web/page
          --game $<TARGET_FILE_DIR:planet-idle>/planet-idle --icons $<TARGET_FILE:pi-icons>
          --font ${PI_FONT_DIR}/NanumGothic.ttf --font ${PI_FONT_DIR}/NanumGothicBold.ttf
          --texts ${PI_TEXT_SOURCES}
  DEPENDS planet-idle pi-icons ${PI_PAGE_FILES} ${PI_TEXT_SOURCES} ${CMAKE_SOURCE_DIR}/web/tools/make_site.py
          ${CMAKE_SOURCE_DIR}/web/tools/font_subset.py
  COMMENT "Writing the site (font subset, icons, manifest, service worker)")
add_custom_target(planet-idle-site ALL DEPENDS ${PI_SITE}/index.html)

# The frame-rate benchmark of the window's four scenes (bench/web/, driven by
# tests/web/bench.mjs; its functions keep their names, so that a profile taken in
# the browser reads): cmake --build build-web --target planet-idle-bench
add_executable(planet-idle-bench-js EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/SceneFps.cpp
               ${CMAKE_SOURCE_DIR}/web/BrowserFrontEnd.cpp ${CMAKE_SOURCE_DIR}/web/FontSearch.cpp
               ${CMAKE_SOURCE_DIR}/web/WorkletAudio.cpp)
target_link_libraries(planet-idle-bench-js PRIVATE pi_game pi_sdl)
set_target_properties(planet-idle-bench-js PROPERTIES OUTPUT_NAME planet-idle-bench SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_options(planet-idle-bench-js PRIVATE ${PI_WEB_LINK} -sMODULARIZE=1 -sEXPORT_NAME=createSceneBench
                    "-sEXPORTED_RUNTIME_METHODS=[FS]" --profiling-funcs)
add_custom_target(planet-idle-bench
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/scene.html ${CMAKE_BINARY_DIR}/bench/scene.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bench/fonts
  COMMAND ${PI_PYTHON} ${CMAKE_SOURCE_DIR}/web/tools/font_subset.py ${CMAKE_BINARY_DIR}/bench/fonts
          ${PI_FONT_DIR}/NanumGothic.ttf ${PI_FONT_DIR}/NanumGothicBold.ttf --texts ${PI_TEXT_SOURCES}
  DEPENDS planet-idle-bench-js ${CMAKE_SOURCE_DIR}/bench/web/scene.html)
