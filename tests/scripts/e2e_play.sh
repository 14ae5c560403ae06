#!/usr/bin/env bash
# The real game in a real window (Xvfb), played with real key presses (xdotool): loading, the logo
# skipped, the title menu, a game with each character ending in game over, back to the title, and the
# staff roll to its end; once on the software renderer, once (shorter) on the default renderer.
# Every step is photographed and checked against the game's own pictures.
#   bash e2e_play.sh BUILD_DIR SOURCE_DIR      (screenshots are kept in BUILD_DIR/e2e-screenshots)
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
. "$source_dir/tests/scripts/lib/image_checks.sh"
trap mimi_cleanup EXIT
for tool in Xvfb xdotool convert compare perl; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

MIMI_WORK=$(mimi_temp_dir e2e-work)
shots="$build/e2e-screenshots"
rm -rf "$shots"
mkdir -p "$shots"
caption="ほしぞら★ ころころみみこ"

mimi_start_xvfb

# The game's pictures, as the checks expect them on screen.
for name in title menu shine credit; do
  mimi_picture "$build/Resource" "$name" "$MIMI_WORK/$name.png"
done
# The title screen: the picture, the chosen menu cell opaque at the right edge, the others at a quarter
# strength 32 px further right; cells 40 px apart from 160 px above the bottom. Magenta stays out.
title_expected() {
  local chosen=$1 out=$2 args=() i x alpha
  for i in 0 1 2; do
    x=576 alpha=0.25
    [ "$i" = "$chosen" ] && x=544 alpha=1
    args+=(\( "$MIMI_WORK/menu.png" -crop 256x32+0+$((32 * i)) +repage -transparent '#FF00FF'
           -channel A -evaluate multiply "$alpha" +channel \) -geometry +$x+$((440 + 40 * i)) -composite)
  done
  convert "$MIMI_WORK/title.png" "${args[@]}" -alpha off "$out"
}
title_expected 0 "$MIMI_WORK/title0.png"
title_expected 1 "$MIMI_WORK/title1.png"
title_expected 2 "$MIMI_WORK/title2.png"

pid=""
window=""
run=""
start_game() {
  run=$1
  local dir=$2
  (cd "$dir" && SDL_AUDIODRIVER=dummy exec ./mimi >"$MIMI_WORK/$run.out" 2>"$MIMI_WORK/$run.err") &
  pid=$!
  MIMI_PIDS+=("$pid")
  window=$(timeout 20 xdotool search --sync --pid "$pid" --name . | head -n1) || true
  [ -n "$window" ] || fail "$run: no window appeared"
  local name
  name=$(xdotool getwindowname "$window")
  [ "$name" = "$caption" ] || fail "$run: window caption is \"$name\", expected \"$caption\""
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}
# Keys are held a few frames: a tap shorter than a frame could fall between two reads.
tap() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
  sleep "${2:-0.15}"
}
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}
shot() {
  kill -0 "$pid" 2>/dev/null || fail "$run: the game ended before screenshot $1"
  import -window "$window" "$shots/$run-$1.png"
  echo "$shots/$run-$1.png"
}
# Waits for the game to end by itself; its status must be 0.
finish() {
  local status=0 i
  for i in $(seq "$1"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  kill -0 "$pid" 2>/dev/null && fail "$run: still running after $1 s"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$run: exit status $status; stderr: $(cat "$MIMI_WORK/$run.err")"
  if grep -qiE 'error|fail' "$MIMI_WORK/$run.err"; then
    fail "$run: complaints on stderr: $(cat "$MIMI_WORK/$run.err")"
  fi
}
expect_close() { # IMAGE EXPECTED GEOMETRY LIMIT WHAT
  local d
  d=$(rmse "$1" "$2" "$3")
  less_than "$d" "$4" || fail "$run: $5 (RMS difference $d, limit $4; see $1)"
}
expect_changed() { # A B GEOMETRY MIN WHAT
  local n
  n=$(changed "$1" "$2" "$3")
  [ "$n" -ge "$4" ] || fail "$run: $5 ($n pixels changed in $3, expected at least $4)"
}
expect_unchanged() { # A B GEOMETRY MAX WHAT
  local n
  n=$(changed "$1" "$2" "$3")
  [ "$n" -le "$4" ] || fail "$run: $5 ($n pixels changed in $3, expected at most $4)"
}

# Checks of a frame of play: the play field's background everywhere nothing is drawn, the panel's
# words and figures where the panel puts them and nothing between them.
check_play_frame() {
  local image=$1 what=$2
  # Left of the field only the background is drawn, below Santa's sleigh (which may lean out of the
  # field at the top) and above the floor.
  expect_close "$image" "$MIMI_WORK/shine.png" 150x440+0+100 0.02 "$what: background left of the field"
  # The field shows the background apart from the sprites on it.
  expect_close "$image" "$MIMI_WORK/shine.png" 480x560+160+10 0.2 "$what: play field background"
  local row
  for row in 40 60 150 170 190 280 300; do
    expect_changed "$image" "$MIMI_WORK/shine.png" 150x16+650+$row 20 "$what: panel line at y=$row missing"
  done
  # Between the play time and the score; above y 110 Santa's sleigh may lean over the panel when he
  # turns at the right wall.
  expect_unchanged "$image" "$MIMI_WORK/shine.png" 150x35+650+110 0 "$what: panel has marks between its lines"
  expect_changed "$image" "$MIMI_WORK/shine.png" 16x16+0+0 5 "$what: FPS figure missing"
}

# ---- Software renderer: the whole way through -----------------------------------------------------
dir=$(mimi_game_dir "$build" "$(printf '[Draw]\nHardware=0\n[Debug]\nInvincibility=0')")
start_game software "$dir"
sleep 1.2
logo=$(shot 1-logo)
expect_changed "$logo" "$MIMI_WORK/title0.png" 800x600+0+0 20000 "the logo screen is not shown"
tap z 1.0
title=$(shot 2-title)
# Software drawing reaches the screen without OpenGL (through it, every frame would cost several times more).
if grep -qE 'swrast_dri|libGLX_mesa|llvmpipe' "/proc/$pid/maps"; then
  fail "$run: the software renderer loaded OpenGL: $(grep -oE '[^ ]*(swrast_dri|libGLX_mesa)[^ ]*' "/proc/$pid/maps" | sort -u)"
fi
expect_close "$title" "$MIMI_WORK/title0.png" 800x600+0+0 0.03 "title with the first item chosen"
expect_close "$title" "$MIMI_WORK/title0.png" 256x112+544+440 0.03 "menu cells at the bottom right"
tap Down 0.5
title=$(shot 3-title-down)
expect_close "$title" "$MIMI_WORK/title1.png" 256x112+544+440 0.03 "menu after Down: second item chosen"
tap Up 0.5
expect_close "$(shot 4-title-up)" "$MIMI_WORK/title0.png" 256x112+544+440 0.03 "menu after Up: first item chosen"

# Character 0: run, double jump, swing; then left alone until the drops burst its three lives away.
tap z 1.2
start0=$(shot 5-game0-start)
check_play_frame "$start0" "character 0 at the start"
hold Right 0.6
tap Up 0.05
tap Up 0.3
tap x 0.1
tap x 0.1
hold Left 0.4
tap z 0.05
tap z 0.2
play0=$(shot 6-game0-play)
check_play_frame "$play0" "character 0 in play"
expect_changed "$start0" "$play0" 80x16+650+60 5 "play time does not advance"
# Game over: the play time stands still over two seconds, LIFE no longer reads as at the start and
# the line under the banner is drawn. (One still second alone is not enough: on a loaded machine the
# X server may show no new frame for a while.)
wait_game_over() { # NAME PLAYING_SHOT
  local shots_taken=() current i n
  for i in $(seq 60); do
    current=$(shot "$1-$i")
    shots_taken+=("$current")
    n=${#shots_taken[@]}
    if [ "$n" -ge 3 ] &&
       [ "$(changed "${shots_taken[n - 3]}" "$current" 150x16+650+60)" -eq 0 ] &&
       [ "$(changed "${shots_taken[n - 2]}" "$current" 150x16+650+60)" -eq 0 ] &&
       [ "$(changed "$2" "$current" 150x16+650+300)" -gt 5 ] &&
       [ "$(changed "$current" "$MIMI_WORK/shine.png" 256x16+272+400)" -gt 100 ]; then
      [ "$n" -ge 4 ] && rm -f "${shots_taken[@]:0:n-3}"
      echo "$current"
      return
    fi
    sleep 1
  done
  fail "$run: no game over within 60 s"
}
over=$(wait_game_over 7-game0-over "$play0")
check_play_frame "$over" "character 0 at game over"
# LIFE no longer reads 3; the line below the banner asks for C.
expect_changed "$play0" "$over" 150x16+650+300 5 "LIFE unchanged at game over"
expect_changed "$over" "$MIMI_WORK/shine.png" 256x16+272+400 100 "no game-over line"
sleep 1
over2=$(shot 8-game0-over-later)
expect_unchanged "$over" "$over2" 150x16+650+60 0 "play time still runs after game over"
tap c 1.2
expect_close "$(shot 9-title-again)" "$MIMI_WORK/title0.png" 256x112+544+440 0.03 "back on the title after C"

# Character 1: both missiles (Z throws straight, X lobs), then game over again.
tap Down 0.3
tap z 1.2
start1=$(shot 10-game1-start)
check_play_frame "$start1" "character 1 at the start"
hold Right 0.3
for i in 1 2 3; do
  tap z 0.1
  tap x 0.1
done
play1=$(shot 11-game1-play)
check_play_frame "$play1" "character 1 in play"
# The two characters differ on the floor where they stand.
expect_changed "$play0" "$play1" 480x120+160+450 50 "the field looks the same with both characters"
over=$(wait_game_over 12-game1-over "$play1")
expect_changed "$play1" "$over" 150x16+650+300 5 "LIFE unchanged at game over with character 1"
expect_changed "$over" "$MIMI_WORK/shine.png" 256x16+272+400 100 "no game-over line with character 1"
tap c 1.2

# The staff roll: third item, then it runs to its end (2400 frames) and the program ends with 0.
tap Down 0.3
tap Down 0.5
expect_close "$(shot 13-title-staff)" "$MIMI_WORK/title2.png" 256x112+544+440 0.03 "third item chosen"
tap z 3
credit=$(shot 14-credit)
# The credit picture in the bottom-right 512x384, under the text lines at the left.
expected_credit="$MIMI_WORK/credit-expected.png"
convert -size 800x600 xc:black "$MIMI_WORK/credit.png" -geometry +288+216 -composite "$expected_credit"
expect_close "$credit" "$expected_credit" 500x200+300+400 0.03 "credit picture"
expect_changed "$credit" "$expected_credit" 200x20+32+64 20 "first staff line missing"
finish 50

# ---- Default renderer (hardware when there is one): title, staff roll ended with Z ------------------
dir=$(mimi_game_dir "$build")
start_game default "$dir"
sleep 1.2
tap z 1.0
title=$(shot 1-title)
# Another renderer may round blends differently: a little more tolerance.
expect_close "$title" "$MIMI_WORK/title0.png" 800x600+0+0 0.05 "title on the default renderer"
tap Up 0.5
expect_close "$(shot 2-title-up)" "$MIMI_WORK/title2.png" 256x112+544+440 0.05 "menu wraps from the first item to the third"
tap z 2
credit=$(shot 3-credit)
expect_close "$credit" "$expected_credit" 500x200+300+400 0.05 "credit picture on the default renderer"
tap z 0
finish 10

echo "e2e_play: all steps passed; screenshots in $shots"
