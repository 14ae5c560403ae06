# The web build, configured with emcmake: the game's own code compiled to WebAssembly, once for the
# browser and once as mimi-trace for Node (to hold its traces against the native ones).
# Pictures, effects and MIDI come from a native build's Resource folder: -DMIMI_NATIVE_BUILD=DIR.
# Included before any target is defined, so that every one compiles with the launcher below.

set(MIMI_NATIVE_BUILD "" CACHE PATH "A native build folder of this source tree (its Resource folder and tools)")
if(NOT IS_DIRECTORY "${MIMI_NATIVE_BUILD}")
  message(FATAL_ERROR "The web build takes the pictures, sounds, glyphs and music of a native build: "
                      "configure with -DMIMI_NATIVE_BUILD=<native build folder>")
endif()

# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
