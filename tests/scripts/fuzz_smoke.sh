#!/usr/bin/env bash
# The clang build of ./test: the game, mimi-trace and the libFuzzer targets, with warnings (shadowing
# too) as errors, in BUILD_DIR/fuzz-build. Then a few seconds of each libFuzzer target (the ini reader,
# the loading of one picture, the input script of mimi-trace, the MIDI reader and sequencer, the SDL
# backend's loading of pictures and sounds), after replaying every input in fuzz/regressions. The ini
# target starts from fuzz/corpus/ini and holds our reader to inih. Runs in the plain pass only (the
# targets carry their own sanitizers).
#   bash fuzz_smoke.sh BUILD_DIR SOURCE_DIR      (FUZZ_SECONDS: seconds per target, default 8)
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
if mimi_is_sanitized "$build"; then
  echo "fuzz_smoke: runs in the plain pass only"
  exit 77
fi
command -v clang++ >/dev/null || fail "clang++ is not installed (deps.sh lists clang)"
seconds=${FUZZ_SECONDS:-8}
fuzz="$build/fuzz-build"

cmake -S "$source_dir" -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIMI_FUZZ=ON -DMIMI_TESTS=OFF -DMIMI_BENCH=OFF -DMIMI_WERROR=ON >"$fuzz.configure.log" 2>&1 || { cat "$fuzz.configure.log"; exit 1; }
targets=(ini image input_script midi sdl_load)
cmake --build "$fuzz" -j"$(nproc)" --target mimi mimi-trace "${targets[@]/%/_fuzz}" >"$fuzz.build.log" 2>&1 ||
  { tail -50 "$fuzz.build.log"; exit 1; }

bash "$source_dir/fuzz/make_seeds.sh" "$fuzz/seeds" "$build"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mimi_sanitizer_env
status=0
for target in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$target" "$fuzz/artifacts"
  regressions=("$source_dir/fuzz/regressions/$target"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$fuzz/${target}_fuzz" -timeout=5 "${regressions[@]}" >"$fuzz/$target.regressions.log" 2>&1; then
      echo "FAIL: $target: a regression input fails again:"; tail -40 "$fuzz/$target.regressions.log"; status=1
    fi
  fi
  log="$fuzz/$target.log"
  # New inputs go to the first folder; the made seeds and the kept corpus are read only.
  inputs=("$fuzz/corpus/$target")
  for dir in "$fuzz/seeds/$target" "$source_dir/fuzz/corpus/$target"; do
    [ -d "$dir" ] && inputs+=("$dir")
  done
  if ! "$fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -print_final_stats=1 \
      -artifact_prefix="$fuzz/artifacts/$target-" "${inputs[@]}" >"$log" 2>&1; then
    echo "FAIL: $target: the fuzzer found a fault:"; grep -A30 -E "ERROR|timeout" "$log" | head -60; status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log")
  echo "$target: ${runs:-?} executions in $seconds s, corpus $(find "$fuzz/corpus/$target" -mindepth 1 -maxdepth 1 | wc -l) inputs"
done
exit $status
