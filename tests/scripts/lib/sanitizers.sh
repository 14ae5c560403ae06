# shellcheck shell=bash
# The sanitizer options of every sanitized run, in one place (sourced): ./test's CTest run on the
# sanitized build, the script tests under it (through common.sh), and the fuzz targets. Leaks are
# reported and end the run; errors print their stack and end it too. Third-party libraries keep a few
# allocations for the life of the process: their leaks are passed over (tests/lsan.supp, the one list).
# verify_asan_link_order=0: the scripts preload sdl_drive ahead of the sanitizer runtime, which is
# harmless here. A script that needs more ASan options appends them to ASAN_OPTIONS after this.
MIMI_LSAN_SUPPRESSIONS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/lsan.supp

mimi_sanitizer_env() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:abort_on_error=1:verify_asan_link_order=0"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$MIMI_LSAN_SUPPRESSIONS:print_suppressions=0"
}
