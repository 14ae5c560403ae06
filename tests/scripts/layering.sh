#!/usr/bin/env bash
# The arrows between the layers point one way. Fails, naming each offending #include, when:
#   framework/ includes anything from scene/ or game/, or game/ anything from scene/;
#   platform/, formats/, replay/ or a backend include anything from framework/, scene/ or game/;
#   platform/ includes formats/, replay/ or a backend; formats/ includes replay/ or a backend;
#   replay/ includes a backend;
#   framework/, scene/ or game/ include a backend (backends/sdl, backends/record, backends/web);
#   a backend includes another backend;
#   an SDL or FluidSynth header is included outside backends/sdl/, app/ and the tests and benchmarks
#   of the SDL backend and of what it draws; the web toolchain's headers outside backends/web/ and app/web/.
#   bash layering.sh BUILD_DIR SOURCE_DIR      (the build folder is not used)
set -euo pipefail
cd "$2"
status=0

# Prints "file:line: text" for every #include in the given folders that matches the pattern.
includes() {
  local pattern=$1
  shift
  local dirs=()
  local dir
  for dir in "$@"; do
    [ -d "$dir" ] && dirs+=("$dir")
  done
  [ ${#dirs[@]} -eq 0 ] && return 0
  grep -rnE --include='*.cpp' --include='*.h' --include='*.c' --include='*.cc' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "${dirs[@]}" || true
}

forbid() {
  local rule=$1 found
  found=$(cat)
  if [ -n "$found" ]; then
    echo "FAIL: $rule:"
    printf '  %s\n' "${found//$'\n'/$'\n'  }"
    status=1
  fi
}

forbid "framework/ includes scene/ or game/" < <(includes 'scene/|game/' framework)
forbid "game/ includes scene/" < <(includes 'scene/' game)
forbid "platform/, formats/, replay/ or a backend include the game's own code" < <(
  includes 'framework/|scene/|game/' platform formats replay backends)
forbid "platform/ includes formats/, replay/ or a backend" < <(includes 'formats/|replay/|backends/' platform)
forbid "a format includes replay/ or a backend" < <(includes 'replay/|backends/' formats)
forbid "replay/ includes a backend" < <(includes 'backends/' replay)
forbid "the game's code names a backend" < <(includes 'backends/' framework scene game)
for backend in backends/*/; do
  backend=${backend%/}
  forbid "$backend includes another backend" < <(
    includes 'backends/' "$backend" | grep -v "[<\"]$backend/" || true)
done

# Every C and C++ file of the tree but the allowed folders.
outside() {
  local pattern=$1
  shift
  local prune=()
  local dir
  for dir in "$@" 'build*' .git; do
    prune+=(-path "./$dir" -prune -o)
  done
  find . "${prune[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.cc' \) -print0 |
    xargs -0 grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" /dev/null || true
}

forbid "SDL or FluidSynth outside backends/sdl/ and app/" < <(
  outside 'SDL[^/]*\.h|SDL2/|fluidsynth' backends/sdl app tests/sdl tests/assets tests/webassets tests/tools bench)
forbid "the web toolchain's headers outside backends/web/ and app/web/" < <(outside 'emscripten' backends/web app/web)

if [ $status -eq 0 ]; then
  echo "layering: every arrow points one way"
fi
exit $status
