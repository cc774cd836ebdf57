# The browser build, made by ./build-web with Emscripten: the engine with the web host as
# build/web/site/zododuri.js and .wasm, the sample game as zododuri.data, and the page around them.
# No SDL, libpng or CLI11: the page draws, plays and takes keys itself (src/backends/web).
set(ZODO_WEB_GAME "${CMAKE_SOURCE_DIR}/build/game" CACHE PATH "the built sample game to bundle")
if(NOT EXISTS "${ZODO_WEB_GAME}/DATA")
  message(FATAL_ERROR "no built sample game in ${ZODO_WEB_GAME}: build it first (./build-web does)")
endif()

# The shared platform code comes along but for the screen files, whose PNG writer the page has no
# use for (it shows its frames itself).
zodo_sources(ZODO_WEB_SOURCES backends/web platform)
list(REMOVE_ITEM ZODO_WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/screen_file.cpp)
add_executable(zododuri ${ZODO_CORE_SOURCES} ${ZODO_WEB_SOURCES} src/program/web_main.cpp)
target_include_directories(zododuri PRIVATE src)
target_include_directories(zododuri BEFORE PRIVATE cmake/no-platform)
target_compile_options(zododuri PRIVATE -fexceptions)

set(ZODO_WEB_LIBRARY "${CMAKE_SOURCE_DIR}/src/backends/web/web_library.js")
# Asyncify lets every wait of the game sleep and give the page back; zodo_web_sleep is the one
# import that suspends, with zodo_web_store, which stores the saves. The page starts main itself once the saves are loaded (INVOKE_RUN=0).
target_link_options(zododuri PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 "-sASYNCIFY_IMPORTS=[\"zodo_web_sleep\",\"zodo_web_store\"]"
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=[\"callMain\",\"FS\"]"
  -lidbfs.js
  "--js-library=${ZODO_WEB_LIBRARY}"
  "--preload-file=${ZODO_WEB_GAME}@/sample"
  "--exclude-file=*.built")
set_property(TARGET zododuri APPEND PROPERTY LINK_DEPENDS "${ZODO_WEB_LIBRARY}")
# The served folder, build/web/site/, holds only what the page needs (the build tree beside it
# holds the builder's paths): the engine, the sample game, the page, its icons and its service
# worker, each also gzipped for a server that sends precompressed files (./serve-web).
set(ZODO_WEB_SITE "${CMAKE_BINARY_DIR}/site")
set_target_properties(zododuri PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${ZODO_WEB_SITE}")

file(GLOB ZODO_WEB_PAGE CONFIGURE_DEPENDS src/backends/web/page/*)
set(ZODO_WEB_WORKER "${CMAKE_SOURCE_DIR}/src/backends/web/service_worker.js")
foreach(file ${ZODO_WEB_PAGE})
  get_filename_component(name "${file}" NAME)
  configure_file("${file}" "${ZODO_WEB_SITE}/${name}" COPYONLY)
endforeach()
foreach(size 128 256)
  configure_file("${CMAKE_SOURCE_DIR}/dist/icons/zododuri-${size}.png" "${ZODO_WEB_SITE}/icons/zododuri-${size}.png"
                 COPYONLY)
endforeach()
# The service worker names the build's version (a digest of every served file), so that a new
# build replaces the browser's copy as a whole.
add_custom_command(OUTPUT "${ZODO_WEB_SITE}/sw.js"
  COMMAND "${CMAKE_COMMAND}" "-DSITE=${ZODO_WEB_SITE}" "-DWORKER=${ZODO_WEB_WORKER}"
          -P "${CMAKE_SOURCE_DIR}/cmake/web-site.cmake"
  DEPENDS zododuri ${ZODO_WEB_PAGE} "${ZODO_WEB_WORKER}" "${CMAKE_SOURCE_DIR}/cmake/web-site.cmake"
  COMMENT "Stamping and compressing the served folder")
add_custom_target(web_site ALL DEPENDS "${ZODO_WEB_SITE}/sw.js")
