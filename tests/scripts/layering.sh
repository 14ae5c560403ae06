#!/usr/bin/env bash
# The arrows between the layers point one way. Fails, naming each offending #include, when:
#   framework/ includes anything from scene/ or game/, or game/ anything from scene/;
#   platform/ includes anything from framework/, scene/ or game/;
#   framework/, scene/ or game/ include a backend (platform/sdl, platform/record, platform/web);
#   an SDL or FluidSynth header is included outside platform/sdl/, app/ and the tests and benchmarks
#   of the SDL backend and of what it draws; the web toolchain's headers outside platform/web/ and app/web/.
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
forbid "platform/ includes the game's own code" < <(includes 'framework/|scene/|game/' platform)
forbid "the game's code names a backend" < <(includes 'platform/(sdl|record|web)/' framework scene game)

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

forbid "SDL or FluidSynth outside platform/sdl/ and app/" < <(
  outside 'SDL[^/]*\.h|SDL2/|fluidsynth' platform/sdl app tests/sdl tests/assets tests/webassets tests/tools bench)
forbid "the web toolchain's headers outside platform/web/ and app/web/" < <(outside 'emscripten' platform/web app/web)

if [ $status -eq 0 ]; then
  echo "layering: every arrow points one way"
fi
exit $status
