#!/usr/bin/env bash
# What the default drawing costs against software drawing: the real game under Xvfb, once with the
# default settings (no Mimi.ini: Hardware=1) and once with Hardware=0, alternating, several rounds.
# For the title and for a game it prints the CPU time per frame and the CPU share of one core (CPU
# time over wall time, all threads of the process), the median of the rounds side by side, and the
# default's share against the software one's. Where OpenGL rasterises in software (Mesa's llvmpipe,
# as on a machine without a GPU or under Xvfb) the default must come within 1.2x.
#   bash bench/renderer_cpu.sh [BUILD_DIR (default build)] [ROUNDS (default 3)]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
rounds=${2:-3}
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
for f in mimi libsdl_drive.so; do
  [ -e "$build/$f" ] || fail "$build/$f is missing"
done
work=$(mimi_temp_dir renderer-cpu)
mimi_start_xvfb

# Frames: the logo skipped at 40, the title measured from 100 to 400; a game with character 0 from
# 420 (left alone it lasts about 18 s), measured from 540 to 1000; the window closed at 1010.
cat >"$work/keys" <<'EOF'
40 Z
46
420 Z
426
EOF
windows=("title 100 400" "game 540 1000")

# One run: NAME INI_TEXT. Leaves NAME.report (sdl_drive's) and NAME.err.
run_game() {
  local dir status=0
  dir=$(mimi_game_dir "$build" "$2")
  (cd "$dir" && SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_SCRIPT="$work/keys" \
     SDL_DRIVE_FRAMES=1010 SDL_DRIVE_REPORT="$work/$1.report" timeout 300 ./mimi >/dev/null 2>"$work/$1.err") || status=$?
  [ "$status" -eq 0 ] || fail "$1: status $status: $(head -5 "$work/$1.err")"
}

# CPU ms per frame and CPU share of a core between two presented frames: REPORT FROM TO.
measure() {
  awk -v a="$2" -v b="$3" '$1 == "present" && $2 == a { t0 = $3; c0 = $4 } $1 == "present" && $2 == b { t1 = $3; c1 = $4 }
    END { if (t1 <= t0) exit 1; printf "%.3f %.4f %.1f\n", (c1 - c0) / (b - a), (c1 - c0) / (t1 - t0), (b - a) * 1000 / (t1 - t0) }' "$1"
}

for round in $(seq "$rounds"); do
  run_game "default-$round" ""
  run_game "software-$round" "$(printf '[Draw]\nHardware=0')"
  for setting in default software; do
    for w in "${windows[@]}"; do
      read -r scene from to <<<"$w"
      read -r cost share fps < <(measure "$work/$setting-$round.report" "$from" "$to") || fail "$setting-$round: no frames $from..$to"
      echo "$setting $scene $cost $share $fps" >>"$work/figures"
    done
  done
done

median() { # SETTING SCENE COLUMN(3 cost, 4 share, 5 fps)
  awk -v s="$1" -v n="$2" -v c="$3" '$1 == s && $2 == n { print $c }' "$work/figures" | sort -g |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
all() { awk -v s="$1" -v n="$2" -v c="$3" '$1 == s && $2 == n { printf "%s%s", sep, $c; sep = " " }' "$work/figures"; }

echo "Default settings said on standard error:"
sed 's/^/  /' "$work/default-1.err"
printf '\n%-8s %-10s %-28s %-26s %-8s %s\n' "Scene" "Setting" "CPU ms/frame (median)" "CPU share of a core" "fps" "all rounds (share)"
for w in "${windows[@]}"; do
  read -r scene _ <<<"$w"
  for setting in default software; do
    printf '%-8s %-10s %-28s %-26s %-8s %s\n' "$scene" "$setting" "$(median "$setting" "$scene" 3)" \
      "$(median "$setting" "$scene" 4)" "$(median "$setting" "$scene" 5)" "$(all "$setting" "$scene" 4)"
  done
  # The share counts the frames a loaded machine managed; the CPU time per frame does not.
  for column in "4 share" "3 CPU per frame"; do
    read -r c what <<<"$column"
    ratio=$(awk -v d="$(median default "$scene" "$c")" -v s="$(median software "$scene" "$c")" 'BEGIN { printf "%.2f", d / s }')
    verdict=$(awk -v r="$ratio" 'BEGIN { print r <= 1.2 ? "met" : "MISSED" }')
    printf '%-8s default / software, %s: %sx (goal <= 1.2x where OpenGL draws in software): %s\n' "$scene" "$what" "$ratio" "$verdict"
  done
  echo
done
