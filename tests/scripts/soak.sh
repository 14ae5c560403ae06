#!/usr/bin/env bash
# Soak: seeded random play for many frames, (1) on mimi-trace and (2) on the real game with SDL's
# dummy video and audio drivers (keys pressed by the sdl_drive preload library, FpsControl=2 so it
# runs as fast as it can). Every run must end cleanly (status 0) with no sanitizer or leak report;
# on a build without sanitizers the real game's resident memory must stay flat once the first
# game has been played.
#   bash soak.sh BUILD_DIR SOURCE_DIR
#   SOAK_TRACE_FRAMES (default 100000), SOAK_SDL_FRAMES (default 20000), SOAK_SEED (default 1)
# The random keys leave out Up and Down, so the title keeps its first item and the staff roll (whose
# end ends the program) is never chosen: runs go on through game after game, demo and logo.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
trace_target=${SOAK_TRACE_FRAMES:-100000}
sdl_target=${SOAK_SDL_FRAMES:-20000}
seed=${SOAK_SEED:-1}
work=$(mimi_temp_dir soak)

sanitized=0
if mimi_is_sanitized "$build"; then
  sanitized=1
  mimi_sanitizer_env
fi
no_reports() { # STDERR_FILE WHAT
  if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$1"; then
    fail "$2: sanitizer report: $(head -40 "$1")"
  fi
}

# An input script of random presses: arrows left and right and the eight buttons, held 1..40
# frames. PREFIX (optional) is written first, and the random part starts after its last frame.
random_script() { # SEED FRAMES [PREFIX]
  printf '%s' "${3-}"
  awk -v seed="$1" -v frames="$2" -v start="${4:-0}" 'BEGIN {
    srand(seed); split("Left Right Z X C A S D Q W", keys, " "); f = start
    while (f < frames) {
      f += 1 + int(rand() * 40); line = f; n = int(rand() * 3)
      for (i = 0; i < n; i++) line = line " " keys[1 + int(rand() * 10)]
      print line
    }
  }'
}
# Character 1 for the first game (Down on the title), then random play.
character1_prefix=$'0\n40 Z\n41\n100 Down\n101\n110 Z\n111\n'

# ---- mimi-trace ---------------------------------------------------------------------------------
total=0
run=0
start=$(date +%s)
while [ "$total" -lt "$trace_target" ]; do
  frames=$((trace_target - total < 25000 ? trace_target - total : 25000))
  prefix=""
  [ $((run % 2)) -eq 1 ] && prefix=$character1_prefix
  if [ -n "$prefix" ]; then
    random_script $((seed + run)) "$frames" "$prefix" 111 >"$work/input"
  else
    random_script $((seed + run)) "$frames" >"$work/input"
  fi
  status=0
  (cd "$build" && "$build/mimi-trace" --frames "$frames" --seed $((seed + run)) --input "$work/input" \
     2>"$work/trace.err" | grep -c '^frame ' >"$work/count") || status=$?
  no_reports "$work/trace.err" "mimi-trace seed $((seed + run))"
  [ "$status" -eq 0 ] || fail "mimi-trace seed $((seed + run)): status $status: $(head -20 "$work/trace.err")"
  ran=$(cat "$work/count")
  [ "$ran" -eq "$frames" ] || fail "mimi-trace seed $((seed + run)): ran $ran frames of $frames"
  total=$((total + ran))
  run=$((run + 1))
done
echo "soak: mimi-trace ran $total frames in $run seeded runs ($(( $(date +%s) - start )) s)"

# ---- The real game on the dummy drivers ---------------------------------------------------------
[ -f "$build/libsdl_drive.so" ] || fail "libsdl_drive.so is missing from $build"
game=$(mimi_game_dir "$build" "$(printf '[Draw]\nHardware=0\nFpsControl=2')")
total=0
run=0
start=$(date +%s)
printf '%s' "$character1_prefix" >"$work/prefix"
while [ "$total" -lt "$sdl_target" ]; do
  frames=$((sdl_target - total))
  status=0
  script_env=()
  [ $run -gt 0 ] && script_env=(SDL_DRIVE_SCRIPT="$work/prefix")
  (cd "$game" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" \
     SDL_DRIVE_RANDOM=$((seed + run)) SDL_DRIVE_RANDOM_KEYS="Left Right Z X C A S D Q W" \
     SDL_DRIVE_FRAMES="$frames" SDL_DRIVE_REPORT="$work/report" "${script_env[@]}" \
     timeout 900 ./mimi >/dev/null 2>"$work/game.err") || status=$?
  no_reports "$work/game.err" "mimi seed $((seed + run))"
  [ "$status" -eq 0 ] || fail "mimi seed $((seed + run)): status $status: $(head -20 "$work/game.err")"
  ran=$(sed -n 's/^frames //p' "$work/report")
  [[ -n "$ran" && "$ran" -gt 0 ]] || fail "mimi seed $((seed + run)): no frames reported"
  total=$((total + ran))
  run=$((run + 1))
  # Memory: resident size once the first game has been played (frame 5000 on) must not creep up.
  if [ $sanitized = 0 ] && [ "$ran" -ge 10000 ]; then
    read -r first last peak < <(awk '$1 == "rss" && $2 >= 5000 { if (!f) f = $3; l = $3; if ($3 > p) p = $3 }
                                     END { print f, l, p }' "$work/report")
    echo "soak: mimi resident memory from frame 5000: $((first / 1024)) MB, at the end $((last / 1024)) MB, peak $((peak / 1024)) MB"
    [ $((peak - first)) -le 4096 ] || fail "mimi: resident memory grew by $(((peak - first) / 1024)) MB after frame 5000"
  fi
done
echo "soak: mimi ran $total frames on the dummy drivers in $run runs ($(( $(date +%s) - start )) s)"
