# The web build's programs, after the libraries (CMakeLists.txt): mimi-trace for Node, the game for
# the browser and the static site around it, the web tests and benchmarks.

# mimi-trace under Node: the real file system, the exit status of main.
target_link_options(mimi-trace PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
# Node 20 would fetch() the .wasm by its file name and fail: run it with fetch switched off.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/mimi-trace-node CONTENT
     "#!/bin/sh\nexec node --no-experimental-fetch \"$<TARGET_FILE:mimi-trace>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)


# The game for the browser, and the static site around it in site/.
add_executable(mimi-web app/web/main.cpp app/web/page_settings.cpp app/game_recorder.cpp)
target_link_libraries(mimi-web PRIVATE mimi_core mimi_web)
set(MIMI_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(MIMI_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program) # the site takes them gzipped
set_target_properties(mimi-web PROPERTIES OUTPUT_NAME mimi RUNTIME_OUTPUT_DIRECTORY ${MIMI_PROGRAM_DIR}
                      LINK_DEPENDS "${MIMI_WEB_RUNTIME}")
target_link_options(mimi-web PRIVATE ${MIMI_WEB_LINK_OPTIONS})
# The order the loading screen opens the game's files in, from the game's own tables, under Node.
add_executable(mimi-load-order tools/web/load_order.cpp)
target_link_libraries(mimi-load-order PRIVATE mimi_core)
target_link_options(mimi-load-order PRIVATE -sENVIRONMENT=node)
file(GLOB MIMI_SITE_PAGES CONFIGURE_DEPENDS backends/web/site/*)
add_custom_target(site ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DNATIVE_BUILD=${MIMI_NATIVE_BUILD}
          -DPROGRAM_DIR=${MIMI_PROGRAM_DIR} -DSITE_DIR=${MIMI_SITE_DIR}
          -DLOAD_ORDER=$<TARGET_FILE:mimi-load-order> -P ${CMAKE_SOURCE_DIR}/backends/web/make_site.cmake
  DEPENDS mimi-web mimi-load-order ${MIMI_SITE_PAGES} backends/web/make_site.cmake tools/web/make_icons.js
          packaging/mimi.svg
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
  # The benchmark's own recorder of canvas calls comes after the program, in the runtime's scope.
  set(record_calls ${CMAKE_SOURCE_DIR}/bench/web/record_calls.js)
  set_target_properties(web_frame PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                        LINK_DEPENDS "${MIMI_WEB_RUNTIME};${record_calls}")
  target_link_options(web_frame PRIVATE ${MIMI_WEB_LINK_OPTIONS} -sEXPORTED_FUNCTIONS=_bench_start,_bench_frames
                      "SHELL:--post-js ${record_calls}")
  configure_file(bench/web/bench.html ${CMAKE_BINARY_DIR}/bench/bench.html COPYONLY)
  # The page's loader beside it (the site has it only inside scripts.js.gz).
  configure_file(backends/web/site/files.js ${CMAKE_BINARY_DIR}/bench/files.js COPYONLY)
  add_executable(logic_frame bench/logic_frame.cpp)
  target_link_libraries(logic_frame PRIVATE mimi_core mimi_record)
  target_link_options(logic_frame PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
endif()
