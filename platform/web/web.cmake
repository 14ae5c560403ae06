# The web build, configured with emcmake: the game's own code compiled to WebAssembly, once for the
# browser and once as mimi-trace for Node (to hold its traces against the native ones).
# Pictures, effects and MIDI come from a native build's Resource folder: -DMIMI_NATIVE_BUILD=DIR.

set(MIMI_NATIVE_BUILD "" CACHE PATH "A native build folder of this source tree (its Resource folder and tools)")
if(NOT IS_DIRECTORY "${MIMI_NATIVE_BUILD}")
  message(FATAL_ERROR "The web build takes the pictures, sounds, glyphs and music of a native build: "
                      "configure with -DMIMI_NATIVE_BUILD=<native build folder>")
endif()

# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

add_library(mimi_platform STATIC ${MIMI_PLATFORM_SOURCES} platform/web/ini_file.cpp platform/web/ini_text.cpp)
add_library(mimi_core STATIC ${MIMI_CORE_SOURCES})
target_link_libraries(mimi_core PUBLIC mimi_platform)
add_library(mimi_midi STATIC ${MIMI_MIDI_SOURCES})
add_library(mimi_record STATIC ${MIMI_RECORD_SOURCES})
target_link_libraries(mimi_record PUBLIC mimi_platform PRIVATE mimi_midi)

# mimi-trace under Node: the real file system, the exit status of main.
add_executable(mimi-trace tools/mimi-trace/main.cpp)
target_link_libraries(mimi-trace PRIVATE mimi_core mimi_record)
target_link_options(mimi-trace PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
# Node 20 would fetch() the .wasm by its file name and fail: run it with fetch switched off.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/mimi-trace-node CONTENT
     "#!/bin/sh\nexec node --no-experimental-fetch \"$<TARGET_FILE:mimi-trace>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)


# The browser backend; a program that uses it links with the runtime in front.
add_library(mimi_web STATIC platform/web/web_backend.cpp platform/web/page.cpp)
target_link_libraries(mimi_web PUBLIC mimi_platform PRIVATE mimi_midi)
set(MIMI_WEB_LINK_OPTIONS -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency --pre-js ${CMAKE_SOURCE_DIR}/platform/web/runtime.js)

# The game for the browser, and the static site around it in site/.
add_executable(mimi-web app/web/main.cpp app/web/page_settings.cpp)
target_link_libraries(mimi-web PRIVATE mimi_core mimi_web)
set(MIMI_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(MIMI_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program) # the site takes them gzipped
set_target_properties(mimi-web PROPERTIES OUTPUT_NAME mimi RUNTIME_OUTPUT_DIRECTORY ${MIMI_PROGRAM_DIR}
                      LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/runtime.js)
target_link_options(mimi-web PRIVATE ${MIMI_WEB_LINK_OPTIONS})
# The order the loading screen opens the game's files in, from the game's own tables, under Node.
add_executable(mimi-load-order tools/web/load_order.cpp)
target_link_libraries(mimi-load-order PRIVATE mimi_core)
target_link_options(mimi-load-order PRIVATE -sENVIRONMENT=node)
file(GLOB MIMI_SITE_PAGES CONFIGURE_DEPENDS platform/web/site/*)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DNATIVE_BUILD=${MIMI_NATIVE_BUILD}
          -DPROGRAM_DIR=${MIMI_PROGRAM_DIR} -DSITE_DIR=${MIMI_SITE_DIR}
          -DLOAD_ORDER=$<TARGET_FILE:mimi-load-order> -P ${CMAKE_SOURCE_DIR}/platform/web/make_site.cmake
  DEPENDS mimi-web mimi-load-order ${MIMI_SITE_PAGES} platform/web/make_site.cmake tools/web/make_icons.js packaging/mimi.svg
  COMMENT "Assembling the site in ${MIMI_SITE_DIR}")

include(GNUInstallDirs)
install(DIRECTORY ${MIMI_SITE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/mimi/web)

if(MIMI_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()

# Benchmarks of the budgets (bench/web/web_bench.js runs them): the crowded frame on a page, and the
# game's logic under Node to hold against the native logic_frame.
if(MIMI_BENCH)
  add_executable(web_frame bench/web/web_frame.cpp)
  target_link_libraries(web_frame PRIVATE mimi_core mimi_web mimi_record)
  set_target_properties(web_frame PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                        LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/runtime.js)
  target_link_options(web_frame PRIVATE ${MIMI_WEB_LINK_OPTIONS} -sEXPORTED_FUNCTIONS=_bench_start,_bench_frames)
  configure_file(bench/web/bench.html ${CMAKE_BINARY_DIR}/bench/bench.html COPYONLY)
  add_executable(logic_frame bench/logic_frame.cpp)
  target_link_libraries(logic_frame PRIVATE mimi_core mimi_record)
  target_link_options(logic_frame PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
endif()
