# shellcheck shell=bash
# Helpers shared by the script tests and the benchmarks (sourced, not run).
# Everything a script starts is stopped by mimi_cleanup, which the scripts run on exit.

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

# Sanitizer options for running the sanitized game with sdl_drive preloaded (the preload comes before
# the sanitizer runtime in the library list, which is harmless here). Third-party libraries keep a few
# allocations for the life of the process; their leaks are passed over (tests/lsan.supp, the one list).
# A script that needs more ASan options appends them to ASAN_OPTIONS after this.
mimi_sanitizer_env() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:abort_on_error=1:verify_asan_link_order=0"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$MIMI_LSAN_SUPPRESSIONS:print_suppressions=0"
}
# Where the one list of passed-over leaks is, beside the tests.
MIMI_LSAN_SUPPRESSIONS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/lsan.supp

# Peak resident memory of a finished process, in kB, from GNU time's report file.
mimi_peak_kb() {
  sed -n 's/^\tMaximum resident set size (kbytes): //p' "$1"
}
