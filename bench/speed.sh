#!/usr/bin/env bash
# Speed, measured in one run and printed side by side:
#  1. the crowded frame (128 drops, 32 effects, 10 weapons, the panel) by the whole program on the
#     SDL software renderer (dummy video), against the same frame's SDL calls replayed bare (the
#     floor), and the game's own Update+Draw on the record backend (bench/speed_frame);
#  2. the real game under Xvfb (software renderer): CPU share of one core at 60 fps on the title and
#     in a game, against the frame cost (CPU per frame when free running, FpsControl=2) x frame rate;
#  3. over a minute at FpsControl=1 with music switches (title, a game with each character, game
#     over, back to the title): frame-to-frame interval median, 99th percentile and maximum after
#     loading, frames over 25 ms; start to first presented frame; peak resident memory.
#   bash bench/speed.sh [BUILD_DIR (default build)]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
for f in speed_frame mimi libsdl_drive.so; do
  [ -e "$build/$f" ] || fail "$build/$f is missing (build with -DMIMI_BENCH=ON)"
done
work=$(mimi_temp_dir speed)

# ---- 1. The crowded frame --------------------------------------------------------------------------
(cd "$build" && ./speed_frame --benchmark_repetitions=7 --benchmark_min_time=0.5 --benchmark_report_aggregates_only=true \
   --benchmark_format=csv 2>/dev/null) >"$work/frame.csv"
median() { awk -F, -v n="\"$1_median\"" '$1 == n { print $4 / 1000 }' "$work/frame.csv"; } # CPU time, ms
whole=$(median Whole)
floor=$(median Floor)
logic=$(median Logic)
pause=$(median PauseCost)
whole=$(awk -v w="$whole" -v p="$pause" 'BEGIN { print w - p }')
logic=$(awk -v l="$logic" -v p="$pause" 'BEGIN { print l - p }')

# ---- 2 and 3. The real game under Xvfb ----------------------------------------------------------------
mimi_start_xvfb
# Frames: logo skipped at 40; the title until 700; a game with character 0 from 700 (left alone, it is
# lost in about 18 s), back to the title at 2200 (C), a game with character 1 from 2400, back at 3900.
cat >"$work/keys" <<'EOF'
40 Z
46
700 Z
706
900 Right
930 X
936
1000 Left
1030 X
1036
2200 C
2206
2300 Down
2306
2400 Z
2406
2500 Z
2506
2600 X
2606
3900 C
3906
EOF
run_game() { # NAME FPSCONTROL FRAMES
  local dir status=0
  dir=$(mimi_game_dir "$build" "$(printf '[Draw]\nHardware=0\nFpsControl=%s' "$2")")
  date +%s%N >"$work/$1.start"
  (cd "$dir" && SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_SCRIPT="$work/keys" \
     SDL_DRIVE_FRAMES="$3" SDL_DRIVE_REPORT="$work/$1.report" timeout 300 ./mimi >/dev/null 2>"$work/$1.err") || status=$?
  [ "$status" -eq 0 ] || fail "$1: status $status: $(head -5 "$work/$1.err")"
}
run_game paced 1 4000
run_game free 2 4000

# CPU per frame (ms) and frames per second between two frames of a report.
window() { # REPORT FROM TO -> "cpu_ms_per_frame fps cpu_share"
  awk -v a="$2" -v b="$3" '$1 == "present" && $2 == a { t0 = $3; c0 = $4 } $1 == "present" && $2 == b { t1 = $3; c1 = $4 }
    END { n = b - a; printf "%.3f %.1f %.3f\n", (c1 - c0) / n, n * 1000 / (t1 - t0), (c1 - c0) / (t1 - t0) }' "$1"
}
read -r _ title_fps title_share < <(window "$work/paced.report" 200 600)
read -r title_cost _ _ < <(window "$work/free.report" 200 600)
read -r _ game_fps game_share < <(window "$work/paced.report" 1100 1700)
read -r game_cost _ _ < <(window "$work/free.report" 1100 1700)

awk '$1 == "present" && $2 > 40 { print $3 }' "$work/paced.report" |
  awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n >"$work/intervals"
count=$(wc -l <"$work/intervals")
pick() { sed -n "$(awk -v n="$count" -v q="$1" 'BEGIN { i = int(n * q + 0.5); if (i < 1) i = 1; if (i > n) i = n; print i }')p" "$work/intervals"; }
median_interval=$(pick 0.5)
p99_interval=$(pick 0.99)
max_interval=$(tail -n1 "$work/intervals")
over25=$(awk '$1 > 25' "$work/intervals" | wc -l)
seconds=$(awk '{ s += $1 } END { printf "%.0f", s / 1000 }' "$work/intervals")
first_frame=$(awk -v s="$(cat "$work/paced.start")" '$1 == "first_present_ns" { printf "%.0f", ($2 - s) / 1e6 }' "$work/paced.report")
peak_paced=$(awk '$1 == "peak_rss_kb" { printf "%.1f", $2 / 1024 }' "$work/paced.report")
peak_free=$(awk '$1 == "peak_rss_kb" { printf "%.1f", $2 / 1024 }' "$work/free.report")

verdict() { awk -v v="$1" -v g="$2" -v op="$3" 'BEGIN { ok = op == "<" ? v < g : v <= g; print ok ? "met" : "MISSED" }'; }
ratio=$(awk -v w="$whole" -v f="$floor" 'BEGIN { printf "%.2f", w / f }')
share=$(awk -v l="$logic" -v f="$floor" 'BEGIN { printf "%.1f", 100 * l / f }')
title_pred=$(awk -v c="$title_cost" -v f="$title_fps" 'BEGIN { printf "%.3f", c * f / 1000 }')
game_pred=$(awk -v c="$game_cost" -v f="$game_fps" 'BEGIN { printf "%.3f", c * f / 1000 }')
title_ratio=$(awk -v s="$title_share" -v p="$title_pred" 'BEGIN { printf "%.2f", s / p }')
game_ratio=$(awk -v s="$game_share" -v p="$game_pred" 'BEGIN { printf "%.2f", s / p }')

printf '\n%-62s %-26s %-14s %s\n' "Measure" "Value" "Goal" "Verdict"
printf '%-62s %-26s %-14s %s\n' "Crowded frame, whole program (SDL software, dummy video)" "$whole ms CPU" "" ""
printf '%-62s %-26s %-14s %s\n' "Same frame's SDL calls replayed bare (the floor)" "$floor ms CPU" "" ""
printf '%-62s %-26s %-14s %s\n' "  whole / floor" "${ratio}x" "<= 1.3x" "$(verdict "$ratio" 1.3 "<=")"
printf '%-62s %-26s %-14s %s\n' "Game logic Update+Draw (record backend, no output)" "$logic ms CPU" "" ""
printf '%-62s %-26s %-14s %s\n' "  logic / floor" "$share %" "< 10 %" "$(verdict "$share" 10 "<")"
printf '%-62s %-26s %-14s %s\n' "Title under Xvfb: CPU share of a core at $title_fps fps" "$title_share" "" ""
printf '%-62s %-26s %-14s %s\n' "  frame cost ${title_cost} ms x fps" "$title_pred" "" ""
printf '%-62s %-26s %-14s %s\n' "  share / (cost x fps)" "${title_ratio}x" "<= 1.2x" "$(verdict "$title_ratio" 1.2 "<=")"
printf '%-62s %-26s %-14s %s\n' "Game under Xvfb: CPU share of a core at $game_fps fps" "$game_share" "" ""
printf '%-62s %-26s %-14s %s\n' "  frame cost ${game_cost} ms x fps" "$game_pred" "" ""
printf '%-62s %-26s %-14s %s\n' "  share / (cost x fps)" "${game_ratio}x" "<= 1.2x" "$(verdict "$game_ratio" 1.2 "<=")"
printf '%-62s %-26s %-14s %s\n' "Frame interval after loading, ${seconds} s, FpsControl=1: median" "$median_interval ms" "" ""
printf '%-62s %-26s %-14s %s\n' "  99th percentile" "$p99_interval ms" "< 17.5 ms" "$(verdict "$p99_interval" 17.5 "<")"
printf '%-62s %-26s %-14s %s\n' "  maximum ($over25 of $count over 25 ms)" "$max_interval ms" "<= 25 ms" "$(verdict "$max_interval" 25 "<=")"
printf '%-62s %-26s %-14s %s\n' "Start to first presented frame" "$first_frame ms" "< 300 ms" "$(verdict "$first_frame" 300 "<")"
printf '%-62s %-26s %-14s %s\n' "Peak resident memory (paced run / free run)" "$peak_paced / $peak_free MB" "< 120 MB" "$(verdict "$(awk -v a="$peak_paced" -v b="$peak_free" 'BEGIN { print (a > b ? a : b) }')" 120 "<")"
