#!/usr/bin/env bash
# The real game (dummy drivers, sdl_drive preloaded) asked to end at many moments: while its window is
# being made, on every stretch of the loading scene, and after it. Each way a player or the system
# asks: the window closed, Escape, SIGINT and SIGTERM (sent by the game's own process at that frame,
# so the moment is exact). Each time the game must end by itself with status 0, no sanitizer report,
# no frame after the one that asked, and within a second: at most 1 s of processor time after the
# request, and at most 5 s of wall clock (only a process that waits could need more; on a loaded
# machine the wall clock says more about the other processes than about this one).
#   bash quit_anytime.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
command -v /usr/bin/time >/dev/null || fail "GNU time is not installed (deps.sh lists time)"
[ -f "$build/libsdl_drive.so" ] || fail "no $build/libsdl_drive.so"

sanitized=0
mimi_is_sanitized "$build" && sanitized=1
# Frame 0: as soon as the window is made. Loading runs through about frame 30.
frames="0 1 3 8 15 20 25 30 40 120"
[ $sanitized = 1 ] && frames="0 8 25"
max_cpu_ms=1000
max_wall_ms=5000
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
game=$(mimi_game_dir "$build")
work=$(mimi_temp_dir quit)
[ $sanitized = 1 ] && mimi_sanitizer_env

run_case() { # HOW FRAME
  local dir="$work/$1-$2"
  mkdir -p "$dir"
  (
    cd "$game"
    status=0
    timeout -k 5 60 /usr/bin/time -o "$dir/time" -f '%U %S' env LD_PRELOAD="$build/libsdl_drive.so" \
      SDL_DRIVE_FRAMES="$2" SDL_DRIVE_QUIT="$1" SDL_DRIVE_REPORT="$dir/report" ./mimi \
      >/dev/null 2>"$dir/stderr" || status=$?
    date +%s%N >"$dir/end"
    echo "$status" >"$dir/status"
  ) &
}

for how in close escape INT TERM; do
  for frame in $frames; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
      wait -n || true
    done
    run_case "$how" "$frame"
  done
done
wait

failures=0
declare -A worst
for dir in "$work"/*; do
  id=$(basename "$dir")
  how=${id%-*}
  frame=${id##*-}
  status=$(cat "$dir/status")
  problem=""
  if [ "$status" -ne 0 ]; then
    problem="exit status $status"
  elif grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$dir/stderr"; then
    problem="sanitizer report"
  elif ! grep -q '^quit_ns ' "$dir/report"; then
    problem="ended before frame $frame, without being asked"
  else
    read -r _ quit_wall quit_cpu < <(grep '^quit_ns ' "$dir/report")
    played=$(sed -n 's/^frames //p' "$dir/report")
    read -r user sys <"$dir/time"
    wall_ms=$((($(cat "$dir/end") - quit_wall) / 1000000))
    cpu_ms=$(awk -v u="$user" -v s="$sys" -v q="$quit_cpu" 'BEGIN { printf "%d", (u + s) * 1000 - q / 1e6 }')
    [ "$cpu_ms" -lt 0 ] && cpu_ms=0 # GNU time counts in hundredths
    if [ "$played" -gt $((frame > 0 ? frame : 1)) ]; then
      problem="presented frame $played after being asked at frame $frame"
    elif [ $sanitized = 0 ] && [ "$cpu_ms" -gt "$max_cpu_ms" ]; then
      problem="$cpu_ms ms of processor time after being asked"
    elif [ $sanitized = 0 ] && [ "$wall_ms" -gt "$max_wall_ms" ]; then
      problem="ended $wall_ms ms after being asked"
    fi
    read -r w_wall w_cpu <<<"${worst[$how]:-0 0}"
    worst[$how]="$((wall_ms > w_wall ? wall_ms : w_wall)) $((cpu_ms > w_cpu ? cpu_ms : w_cpu))"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $how at frame $frame: $problem; stderr:" >&2
    head -20 "$dir/stderr" >&2
    failures=$((failures + 1))
  fi
done
echo "quit_anytime: frames $frames; the slowest end after the request (wall ms, processor ms):"
for how in "${!worst[@]}"; do
  read -r w_wall w_cpu <<<"${worst[$how]}"
  printf '  %-7s %5d ms %5d ms\n' "$how" "$w_wall" "$w_cpu"
done | sort
[ "$failures" -eq 0 ] || fail "$failures runs did not end cleanly when asked"
