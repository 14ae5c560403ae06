# shellcheck shell=bash
# Helpers shared by the script tests and the benchmarks (sourced, not run).
# Everything a script starts is stopped by mimi_cleanup, which the scripts run on exit.

# shellcheck source=tests/scripts/lib/sanitizers.sh
. "$(dirname "${BASH_SOURCE[0]}")/sanitizers.sh"

MIMI_PIDS=()
MIMI_TEMP_DIRS=()

mimi_cleanup() {
  local pid
  for pid in "${MIMI_PIDS[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true # a stopped process would take the TERM only once continued
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  MIMI_PIDS=()
  local dir
  for dir in "${MIMI_TEMP_DIRS[@]}"; do
    [ -n "$dir" ] && rm -rf "$dir"
  done
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mimi_temp_dir() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/mimi-$1.XXXXXX")
  MIMI_TEMP_DIRS+=("$dir")
  echo "$dir"
}

# Starts Xvfb on a display number it picks itself (-displayfd), exports DISPLAY.
mimi_start_xvfb() {
  command -v Xvfb >/dev/null || fail "Xvfb is not installed"
  local fifo_dir
  fifo_dir=$(mimi_temp_dir xvfb)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
  MIMI_PIDS+=($!)
  local _
  for _ in $(seq 600); do
    [ -s "$fifo_dir/display" ] && break
    sleep 0.1
  done
  [ -s "$fifo_dir/display" ] || fail "Xvfb did not start: $(cat "$fifo_dir/log")"
  DISPLAY=":$(head -n1 "$fifo_dir/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
}

# A folder holding a copy of the game and a link to the build's Resource/, with an optional Mimi.ini
# (its text as the second argument). The game is started from this folder, as it looks for Resource/
# in the current folder and for Mimi.ini beside itself.
mimi_game_dir() {
  local build=$1 ini=${2-}
  local dir
  dir=$(mimi_temp_dir game)
  cp "$build/mimi" "$dir/mimi"
  ln -s "$(cd "$build" && pwd)/Resource" "$dir/Resource"
  [ -n "$ini" ] && printf '%s\n' "$ini" >"$dir/Mimi.ini"
  echo "$dir"
}

# Whether the build folder was configured with the sanitizers.
mimi_is_sanitized() {
  grep -q '^MIMI_SANITIZE:BOOL=ON' "$1/CMakeCache.txt" 2>/dev/null
}

# Peak resident memory of a finished process, in kB, from GNU time's report file.
mimi_peak_kb() {
  sed -n 's/^\tMaximum resident set size (kbytes): //p' "$1"
}
