# The browser build, made by ./build-web with Emscripten: the engine with the web host as
# build/web/zododuri.js and .wasm, the sample game as zododuri.data, and the page around them.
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
# import that suspends. The page starts main itself once the saves are loaded (INVOKE_RUN=0).
target_link_options(zododuri PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 "-sASYNCIFY_IMPORTS=[\"zodo_web_sleep\"]"
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=[\"callMain\",\"FS\"]"
  -lidbfs.js
  "--js-library=${ZODO_WEB_LIBRARY}"
  "--preload-file=${ZODO_WEB_GAME}@/sample"
  "--exclude-file=*.built")
set_property(TARGET zododuri APPEND PROPERTY LINK_DEPENDS "${ZODO_WEB_LIBRARY}")
set_target_properties(zododuri PROPERTIES SUFFIX ".js")

# The page: copied beside the program.
file(GLOB ZODO_WEB_PAGE CONFIGURE_DEPENDS src/backends/web/page/*)
foreach(file ${ZODO_WEB_PAGE})
  get_filename_component(name "${file}" NAME)
  configure_file("${file}" "${CMAKE_BINARY_DIR}/${name}" COPYONLY)
endforeach()
