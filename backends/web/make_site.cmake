# Assembles the static site: cmake -DSOURCE_DIR=... -DNATIVE_BUILD=... -DSITE_DIR=... -P make_site.cmake
# The page's own files, the favicon, every file of the native build's Resource folder and the glyph
# sheet gzipped (the page unpacks them), the music, and files.json, the list the page fetches.
foreach(var SOURCE_DIR NATIVE_BUILD SITE_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "make_site.cmake needs -D${var}=...")
  endif()
endforeach()
set(resources ${NATIVE_BUILD}/Resource)
if(NOT IS_DIRECTORY ${resources}/image OR NOT IS_DIRECTORY ${resources}/sound)
  message(FATAL_ERROR "No Resource folder in ${NATIVE_BUILD}: build the native target 'resources' first")
endif()

file(MAKE_DIRECTORY ${SITE_DIR})
foreach(page index.html files.js layout.js touch.js runlink.js runs.js page.js page.css)
  configure_file(${SOURCE_DIR}/backends/web/site/${page} ${SITE_DIR}/${page} COPYONLY)
endforeach()
configure_file(${SOURCE_DIR}/packaging/mimi.svg ${SITE_DIR}/favicon.svg COPYONLY)

# The glyph sheet goes with the game's files (the game reads it at start); its font's licence is
# served beside it as it is.
foreach(glyphs glyphs.bmp glyphs.txt glyphs-font-license.txt)
  if(NOT EXISTS ${NATIVE_BUILD}/web/${glyphs})
    message(FATAL_ERROR "No ${NATIVE_BUILD}/web/${glyphs}: build the native target 'web-glyphs' first")
  endif()
endforeach()
configure_file(${NATIVE_BUILD}/web/glyphs-font-license.txt ${SITE_DIR}/glyphs-font-license.txt COPYONLY)

file(REMOVE_RECURSE ${SITE_DIR}/Resource ${SITE_DIR}/web)
file(GLOB files RELATIVE ${NATIVE_BUILD} ${resources}/image/* ${resources}/sound/*)
list(SORT files)
list(APPEND files web/glyphs.bmp web/glyphs.txt)
set(listed "")
foreach(file ${files})
  get_filename_component(folder ${SITE_DIR}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND gzip -9nc ${NATIVE_BUILD}/${file} OUTPUT_FILE ${SITE_DIR}/${file}.gz
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
  list(APPEND listed "\"${file}\"")
endforeach()
list(JOIN listed ",\n    " listed)

# The music rendered from the MIDI files, with its loop points (music.json), as it is.
if(NOT EXISTS ${NATIVE_BUILD}/web/music/music.json)
  message(FATAL_ERROR "No ${NATIVE_BUILD}/web/music/music.json: build the native target 'web-music' first")
endif()
file(READ ${NATIVE_BUILD}/web/music/music.json music)
string(STRIP "${music}" music)
file(REMOVE_RECURSE ${SITE_DIR}/music)
file(GLOB pieces ${NATIVE_BUILD}/web/music/*.opus)
file(COPY ${pieces} DESTINATION ${SITE_DIR}/music)
file(WRITE ${SITE_DIR}/files.json "{\n  \"resources\": [\n    ${listed}\n  ],\n  \"music\": ${music}\n}\n")
