#!/usr/bin/env bash
# Long fuzzing runs: builds the targets with clang (in BUILD, default build-fuzz) and runs each until
# it has tried RUNS inputs (default 10 million) or spent SECONDS_LIMIT seconds (default: no time
# limit), keeping the corpus and any failing input in BUILD. The targets run one after the other, at
# low priority; a failing input, once fixed, belongs in fuzz/regressions/TARGET/ (the ./test run
# replays them); for the ini target, which holds our reader to inih, in fuzz/corpus/ini, where the unit
# test compares the two readers on every file. To keep what a run found that reaches new code in the
# ini reader:
#   build-fuzz/ini_fuzz -merge=1 fuzz/corpus/ini build-fuzz/corpus/ini
#   bash fuzz/run_long.sh [RUNS] [BUILD] [TARGET...]
#     TARGET: ini image input_script midi sdl_load       SECONDS_LIMIT: time limit per target
#     WORKERS: fuzz in that many processes at once (libFuzzer's -fork)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10000000}
build=${2:-$source_dir/build-fuzz}
mkdir -p "$build"
# Absolute: the picture and sound targets work in a folder of their own.
build=$(cd "$build" && pwd)
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini image input_script midi sdl_load)

cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIMI_FUZZ=ON -DMIMI_TESTS=OFF -DMIMI_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target resources "${targets[@]/%/_fuzz}" >/dev/null
bash "$source_dir/fuzz/make_seeds.sh" "$build/seeds" "$build"
. "$source_dir/tests/scripts/lib/sanitizers.sh"
mimi_sanitizer_env
status=0
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  log="$build/$target.log"
  echo "== $target: up to $runs inputs${SECONDS_LIMIT:+ or $SECONDS_LIMIT s} (log: $log)"
  start=$(date +%s)
  inputs=("$build/corpus/$target")
  for dir in "$build/seeds/$target" "$source_dir/fuzz/corpus/$target" "$source_dir/fuzz/regressions/$target"; do
    [ -d "$dir" ] && inputs+=("$dir")
  done
  # The sound targets' audio thread and the window need the dummy drivers; the rest ignore them.
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy nice -n 19 "$build/${target}_fuzz" -runs="$runs" \
    ${WORKERS:+-fork="$WORKERS"} ${SECONDS_LIMIT:+-max_total_time="$SECONDS_LIMIT"} -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${inputs[@]}" \
    >"$log" 2>&1 || status=1
  # With workers there are no final stats: the last progress line says how far the run got.
  executed=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1)
  [ -n "$executed" ] ||
    executed=$(sed -n 's/^#\([0-9]*\): cov: \([0-9]*\).*/\1 (coverage \2)/p' "$log" | tail -1)
  echo "   executions: ${executed:-?} in $(($(date +%s) - start)) s," \
       "exec/s: $(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)," \
       "corpus: $(find "$build/corpus/$target" -type f | wc -l) inputs," \
       "failures: $(find "$build/artifacts" -name "$target-*" | wc -l)"
done
exit $status
