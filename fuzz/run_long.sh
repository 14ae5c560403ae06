#!/usr/bin/env bash
# Long fuzzing runs: builds the targets with clang (in BUILD, default build-fuzz) and runs each for
# SECONDS (default 600), keeping the corpus and any failing input in BUILD. A failing input, once
# fixed, belongs in fuzz/regressions/TARGET/ (the ./test run replays them).
#   bash fuzz/run_long.sh [SECONDS] [BUILD] [TARGET...]      TARGET: ini image input_script midi
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=${2:-$source_dir/build-fuzz}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ini image input_script midi)

cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIMI_FUZZ=ON -DMIMI_TESTS=OFF -DMIMI_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target ini_fuzz image_fuzz input_script_fuzz midi_fuzz >/dev/null
bash "$source_dir/fuzz/make_seeds.sh" "$build/seeds"
status=0
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  log="$build/$target.log"
  echo "== $target: $seconds s (log: $log)"
  "$build/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "$build/seeds/$target" \
    "$source_dir/fuzz/regressions/$target" >"$log" 2>&1 || status=1
  echo "   executions: $(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1)," \
       "corpus: $(find "$build/corpus/$target" -mindepth 1 -maxdepth 1 | wc -l) inputs," \
       "failures: $(find "$build/artifacts" -mindepth 1 -maxdepth 1 -name "$target-*" | wc -l)"
done
exit $status
