# Assembles the static site:
#   cmake -DSOURCE_DIR=... -DNATIVE_BUILD=... -DPROGRAM_DIR=... -DSITE_DIR=... -DLOAD_ORDER=... -P make_site.cmake
# The page's own files, the icons drawn from the game's icon, the program (mimi.js and mimi.wasm from
# PROGRAM_DIR) and every file of the native build's Resource folder and the glyph sheet gzipped (the page
# unpacks them), the music, files.json (the list the page fetches, with the sizes), and sw.js with the
# list of every file of the build and the build's name: a digest of all of them.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
foreach(var SOURCE_DIR NATIVE_BUILD PROGRAM_DIR SITE_DIR LOAD_ORDER)
  if(NOT ${var})
    message(FATAL_ERROR "make_site.cmake needs -D${var}=...")
  endif()
endforeach()
set(resources ${NATIVE_BUILD}/Resource)
if(NOT IS_DIRECTORY ${resources}/image OR NOT IS_DIRECTORY ${resources}/sound)
  message(FATAL_ERROR "No Resource folder in ${NATIVE_BUILD}: build the native target 'resources' first")
endif()

file(MAKE_DIRECTORY ${SITE_DIR})
set(core manifest.webmanifest)
foreach(page ${core})
  configure_file(${SOURCE_DIR}/backends/web/site/${page} ${SITE_DIR}/${page} COPYONLY)
endforeach()
configure_file(${SOURCE_DIR}/packaging/mimi.svg ${SITE_DIR}/favicon.svg COPYONLY)
# What a plain static host answers when the page asks for a board: none (a 404 would be an error in
# the browser's console). mimi-board answers this address itself. Not kept by the service worker: the
# board's real answer differs from this file.
file(WRITE ${SITE_DIR}/api/board "{\"board\": \"none\"}\n")
set(icons icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png)
execute_process(COMMAND node ${SOURCE_DIR}/tools/web/make_icons.js ${SOURCE_DIR}/packaging/mimi.svg ${SITE_DIR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Drawing the icons failed")
endif()
list(APPEND core favicon.svg ${icons})

# The glyph sheet goes with the game's files (the game reads it at start); its font's licence is
# served beside it as it is.
foreach(glyphs glyphs.bmp glyphs.txt glyphs-font-license.txt)
  if(NOT EXISTS ${NATIVE_BUILD}/web/${glyphs})
    message(FATAL_ERROR "No ${NATIVE_BUILD}/web/${glyphs}: build the native target 'web-glyphs' first")
  endif()
endforeach()
configure_file(${NATIVE_BUILD}/web/glyphs-font-license.txt ${SITE_DIR}/glyphs-font-license.txt COPYONLY)
list(APPEND core glyphs-font-license.txt)

function(gzip_into from to)
  execute_process(COMMAND gzip -9nc ${from} OUTPUT_FILE ${to} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${from} failed")
  endif()
endfunction()

# The program, gzipped too: a plain static server does not compress.
file(REMOVE ${SITE_DIR}/mimi.js ${SITE_DIR}/mimi.wasm)
foreach(program mimi.js mimi.wasm)
  gzip_into(${PROGRAM_DIR}/${program} ${SITE_DIR}/${program}.gz)
  list(APPEND core ${program}.gz)
endforeach()

# The page's scripts, one file gzipped in the order they run: index.html fetches it with itself and
# runs it. (One request instead of seven, and a quarter of the bytes on a host that does not compress.)
set(bundle "")
foreach(script files.js layout.js touch.js runlink.js runs.js board.js page.js)
  file(READ ${SOURCE_DIR}/backends/web/site/${script} text)
  string(APPEND bundle "${text}")
endforeach()
file(WRITE ${PROGRAM_DIR}/scripts.js "${bundle}")
file(REMOVE ${SITE_DIR}/files.js ${SITE_DIR}/layout.js ${SITE_DIR}/touch.js ${SITE_DIR}/runlink.js ${SITE_DIR}/runs.js
     ${SITE_DIR}/board.js ${SITE_DIR}/page.js)
gzip_into(${PROGRAM_DIR}/scripts.js ${SITE_DIR}/scripts.js.gz)
list(APPEND core scripts.js.gz)

# The game's files in the order its loading screen opens them (LOAD_ORDER prints it: a picture
# without its extension), any others after them, the glyph sheet first of all.
execute_process(COMMAND node --no-experimental-fetch ${LOAD_ORDER} OUTPUT_VARIABLE order RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LOAD_ORDER} failed")
endif()
string(STRIP "${order}" order)
string(REPLACE "\n" ";" order "${order}")
file(GLOB present RELATIVE ${NATIVE_BUILD} ${resources}/image/* ${resources}/sound/*)
list(SORT present)
set(files web/glyphs.txt web/glyphs.bmp)
foreach(line ${order})
  foreach(file ${present})
    if(file STREQUAL line OR file MATCHES "^${line}\\.[^/.]+$")
      list(APPEND files ${file})
    endif()
  endforeach()
endforeach()
foreach(file ${present})
  if(NOT file IN_LIST files)
    list(APPEND files ${file})
  endif()
endforeach()
list(JOIN order "\",\n    \"" order_json)

file(REMOVE_RECURSE ${SITE_DIR}/Resource ${SITE_DIR}/web)
set(listed "")
foreach(file ${files})
  get_filename_component(folder ${SITE_DIR}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  gzip_into(${NATIVE_BUILD}/${file} ${SITE_DIR}/${file}.gz)
  list(APPEND listed "\"${file}\"")
  list(APPEND core ${file}.gz)
endforeach()
list(JOIN listed ",\n    " listed)

# The music rendered from the MIDI files, with its loop points (music.json), as it is: Ogg Opus, and
# the second encoding for browsers without Ogg Opus where the native build made it.
if(NOT EXISTS ${NATIVE_BUILD}/web/music/music.json)
  message(FATAL_ERROR "No ${NATIVE_BUILD}/web/music/music.json: build the native target 'web-music' first")
endif()
file(READ ${NATIVE_BUILD}/web/music/music.json music)
string(STRIP "${music}" music)
file(REMOVE_RECURSE ${SITE_DIR}/music)
file(GLOB opus RELATIVE ${NATIVE_BUILD}/web ${NATIVE_BUILD}/web/music/*.opus)
file(GLOB fallback RELATIVE ${NATIVE_BUILD}/web ${NATIVE_BUILD}/web/music/*.m4a)
foreach(piece ${opus} ${fallback})
  file(COPY ${NATIVE_BUILD}/web/${piece} DESTINATION ${SITE_DIR}/music)
endforeach()

# The page asks for what its first picture needs all at once, right after its first paint: what the
# program needs to start and the first file the loading screen opens (its first frame is held until
# that is in). Its style is written into it.
list(GET files 2 first_file)
set(MIMI_FIRST_PICTURE "")
foreach(file files.json mimi.wasm.gz mimi.js.gz web/glyphs.txt.gz web/glyphs.bmp.gz ${first_file}.gz)
  list(APPEND MIMI_FIRST_PICTURE "'${file}'")
endforeach()
list(JOIN MIMI_FIRST_PICTURE ", " MIMI_FIRST_PICTURE)
file(READ ${SOURCE_DIR}/backends/web/site/page.css MIMI_PAGE_CSS)
string(STRIP "${MIMI_PAGE_CSS}" MIMI_PAGE_CSS)
file(REMOVE ${SITE_DIR}/page.css)
configure_file(${SOURCE_DIR}/backends/web/site/index.html ${SITE_DIR}/index.html @ONLY)
list(APPEND core index.html)

# Sizes of what the page fetches, for its progress.
set(sizes "")
foreach(file mimi.js.gz mimi.wasm.gz web/glyphs.bmp.gz web/glyphs.txt.gz)
  file(SIZE ${SITE_DIR}/${file} size)
  list(APPEND sizes "\"${file}\": ${size}")
endforeach()
list(JOIN sizes ", " sizes)
file(WRITE ${SITE_DIR}/files.json
     "{\n  \"resources\": [\n    ${listed}\n  ],\n  \"order\": [\n    \"${order_json}\"\n  ],\n"
     "  \"sizes\": {${sizes}},\n  \"music\": ${music}\n}\n")
list(APPEND core files.json)

# The service worker's list: each file with its SHA-256, the build named by a digest of the list.
function(digests out)
  set(all "")
  set(items "")
  foreach(file ${ARGN})
    file(SHA256 ${SITE_DIR}/${file} digest)
    list(APPEND items "[\"${file}\", \"${digest}\"]")
    string(APPEND all "${file} ${digest}\n")
  endforeach()
  list(JOIN items ",\n    " items)
  set(${out} "[\n    ${items}\n  ]" PARENT_SCOPE)
  set(${out}_text "${all}" PARENT_SCOPE)
endfunction()
digests(core_list ${core})
digests(opus_list ${opus})
digests(fallback_list ${fallback})
string(SHA256 build "${core_list_text}${opus_list_text}${fallback_list_text}")
string(SUBSTRING ${build} 0 16 MIMI_BUILD)
set(MIMI_FILES "{\n  \"core\": ${core_list},\n  \"opus\": ${opus_list},\n  \"fallback\": ${fallback_list}\n}")
configure_file(${SOURCE_DIR}/backends/web/site/sw.js ${SITE_DIR}/sw.js @ONLY)
