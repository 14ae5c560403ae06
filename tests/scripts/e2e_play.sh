#!/usr/bin/env bash
# The real game in a real window (Xvfb), played with real key presses (xdotool): loading, the logo
# skipped, the title menu, a game with each character ending in game over, back to the title, and the
# staff roll to its end; once on the software renderer, once (shorter) with the default settings
# (where OpenGL draws on the processor, as under Xvfb, that is the software renderer too:
# e2e_renderer.sh looks at that choice).
# Every step is photographed and checked against the game's own pictures.
#   bash e2e_play.sh BUILD_DIR SOURCE_DIR      (screenshots are kept in BUILD_DIR/e2e-screenshots)
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) ends the script too
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
. "$source_dir/tests/scripts/lib/image_checks.sh"
. "$source_dir/tests/scripts/lib/game_window.sh"
trap mimi_cleanup EXIT
for tool in Xvfb xdotool convert compare perl; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

MIMI_WORK=$(mimi_temp_dir e2e-work)
MIMI_SHOTS="$build/e2e-screenshots"
rm -rf "$MIMI_SHOTS"
mkdir -p "$MIMI_SHOTS"
caption="ほしぞら★ ころころみみこ"

mimi_start_xvfb

# The game's pictures, as the checks expect them on screen.
for name in logo title menu shine credit; do
  mimi_picture "$build/Resource" "$name" "$MIMI_WORK/$name.png"
done
# The logo screen: the logo in the middle of white.
convert -size 800x600 xc:white "$MIMI_WORK/logo.png" -geometry +272+172 -composite "$MIMI_WORK/logo-expected.png"
# The title screen: the picture, the chosen menu cell opaque at the right edge, the others at a quarter
# strength 32 px further right; cells 40 px apart from 160 px above the bottom. Magenta stays out.
title_expected() {
  local chosen=$1 out=$2 args=() i x alpha
  for i in 0 1 2; do
    x=576 alpha=0.25
    [ "$i" = "$chosen" ] && x=544 alpha=1
    args+=(\( "$MIMI_WORK/menu.png" -crop 256x32+0+$((32 * i)) +repage -transparent '#FF00FF'
           -channel A -evaluate multiply "$alpha" +channel \) -geometry "+$x+$((440 + 40 * i))" -composite)
  done
  convert "$MIMI_WORK/title.png" "${args[@]}" -alpha off "$out"
}
title_expected 0 "$MIMI_WORK/title0.png"
title_expected 1 "$MIMI_WORK/title1.png"
title_expected 2 "$MIMI_WORK/title2.png"

# Waits for the game to end by itself; its status must be 0 and its standard error free of complaints.
finish() { # SECONDS
  game_ended "$1"
  if grep -qiE 'error|fail' "$MIMI_WORK/$run.err"; then
    fail "$run: complaints on stderr: $(cat "$MIMI_WORK/$run.err")"
  fi
}
# The caption the window must carry.
start_captioned() { # RUN DIR
  local name
  start_game "$1" "$2"
  name=$(xdotool getwindowname "$window" 2>/dev/null) || true
  [ "$name" = "$caption" ] || fail "$run: window caption is \"$name\", expected \"$caption\""
}

# Where what moves can be drawn on the 800x600 screen, from the cells, scales, walls and speeds of the
# play objects (the pictures inside the cells do not matter):
#   Santa's sleigh (a 128x64 cell twice its size, centre x 224..576, bobbing): x 96..703, y above 108
#   drops, turning (x 152..648), their speech balloons (to x 672) and attack boxes (64 px cells 50 px
#   to their side, left standing after game over with character 1): x 93..706
#   stars, crashes, the player: x 139..661; missiles: x 124..680 (drawn once before the walls apply)
#   bursts on the floor (128 px rings growing to 0.93 times, turning): x 90..710, y below 470
#   the held weapon (turning up to 121 px about a point 32 px above the feet of a player who jumps at
#   most 138 px): x 51..749, y below 283; it goes with the player at game over
#   the start banner (256x64 swelling to 2.28 times in the first 64 frames): x 108..692, y 227..373
# So these boxes see nothing that moves, whatever the moment:
left_box=50x584+0+16        # left of the field, below the FPS figure
play_time_box=39x16+707+60  # PLAY TIME figure: end of the seconds, the " mark, the hundredths
panel_gaps=(92x34+708+110 92x62+708+212) # the panel right of x 708 between its lines, above y 283
# The LIFE figure (the last digit of "%11d" at x 730) lies in the held weapon's reach, but at the
# start the player stands in the middle (no key has moved them; the weapon reaches x 521 at most) and
# at game over the weapon is gone: compare it only between those two moments.
life_box=38x16+708+300
field_box=480x574+160+2
game_over_line_box=256x16+272+400

# Checks of a frame of play: the play field's background everywhere nothing is drawn, the panel's
# words and figures where the panel puts them and nothing between them.
check_play_frame() {
  local image=$1 what=$2
  expect_close "$image" "$MIMI_WORK/shine.png" "$left_box" 0.02 "$what: background left of the field"
  # In the field everything moves everywhere: Santa, a banner, the player and a score of drops cover
  # well under half of it (an eighth at most in practice), while a missing or misplaced background
  # (black, or the small window's) changes two thirds or more.
  expect_unchanged "$image" "$MIMI_WORK/shine.png" "$field_box" 137760 "$what: play field background"
  # Something drawn over a word or figure only adds changed pixels, so these hold with anything there.
  local row
  for row in 40 60 150 170 190 280 300; do
    expect_changed "$image" "$MIMI_WORK/shine.png" 150x16+650+$row 20 "$what: panel line at y=$row missing"
  done
  local gap
  for gap in "${panel_gaps[@]}"; do
    expect_unchanged "$image" "$MIMI_WORK/shine.png" "$gap" 0 "$what: panel has marks between its lines"
  done
  expect_changed "$image" "$MIMI_WORK/shine.png" 16x16+0+0 5 "$what: FPS figure missing"
}

# The shot after IMAGE once the field has moved on (a loaded X server can show no new frame for a
# while, and two shots of one frame prove nothing), at least a second later.
next_frame_shot() { # NAME IMAGE
  local deadline=$((SECONDS + 30)) image
  sleep 1
  while :; do
    image=$(shot "$1")
    [ "$(changed "$2" "$image" "$field_box")" -eq 0 ] || break
    [ "$SECONDS" -lt "$deadline" ] || fail "$run: the picture stood still for 30 s (see $image)"
    sleep 0.5
  done
  echo "$image"
}
# Game over: the play time stands still from one shot to the next while the field moves on. A frame
# showing the play time of an earlier frame cannot be a frame of play, and the figures in
# play_time_box come back only after a whole multiple of 10 s of play.
wait_game_over() { # NAME
  local deadline=$((SECONDS + 600)) previous older="" current i=0
  previous=$(shot "$1-0")
  while [ "$SECONDS" -lt "$deadline" ]; do
    i=$((i + 1))
    current=$(next_frame_shot "$1-$i" "$previous")
    if [ "$(changed "$previous" "$current" "$play_time_box")" -eq 0 ]; then
      echo "$current"
      return
    fi
    [ -n "$older" ] && rm -f "$older"
    older=$previous
    previous=$current
  done
  fail "$run: no game over within 600 s (see $previous)"
}
# The checks of game over, for the game started in START_SHOT.
check_game_over() { # NAME START_SHOT WHAT
  local over later
  over=$(wait_game_over "$1")
  check_play_frame "$over" "$3 at game over"
  expect_changed "$2" "$over" "$life_box" 5 "$3: LIFE unchanged at game over"
  later=$(next_frame_shot "$1-later" "$over")
  expect_unchanged "$over" "$later" "$play_time_box" 0 "$3: play time still runs after game over"
  # The line under the banner is drawn over everything, so it stands out in the darker of two
  # game-over frames, where a drop passing in one of them does not.
  convert "$over" "$later" -evaluate-sequence min "$MIMI_WORK/darker.png"
  expect_changed "$MIMI_WORK/darker.png" "$MIMI_WORK/shine.png" "$game_over_line_box" 100 "$3: no game-over line"
}

# ---- Software renderer: the whole way through -----------------------------------------------------
dir=$(mimi_game_dir "$build" "$(printf '[Draw]\nHardware=0\n[Debug]\nInvincibility=0')")
start_captioned software "$dir"
stepped 1-logo expect_close "$MIMI_WORK/logo-expected.png" 800x600+0+0 0.03 "the logo screen is not shown" >/dev/null
focus_game
tap z
title=$(settled 2-title expect_close "$MIMI_WORK/title0.png" 800x600+0+0 0.03 "title with the first item chosen")
# Software drawing reaches the screen without OpenGL (through it, every frame would cost several times more).
if grep -qE 'swrast_dri|libGLX_mesa|llvmpipe' "/proc/$pid/maps"; then
  fail "$run: the software renderer loaded OpenGL: $(grep -oE '[^ ]*(swrast_dri|libGLX_mesa)[^ ]*' "/proc/$pid/maps" | sort -u)"
fi
expect_close "$title" "$MIMI_WORK/title0.png" 256x112+544+440 0.03 "menu cells at the bottom right"
tap Down
settled 3-title-down expect_close "$MIMI_WORK/title1.png" 256x112+544+440 0.03 "menu after Down: second item chosen" >/dev/null
tap Up
settled 4-title-up expect_close "$MIMI_WORK/title0.png" 256x112+544+440 0.03 "menu after Up: first item chosen" >/dev/null

# Character 0: run, double jump, swing; then left alone until the drops burst its three lives away.
# The start is shot once the game has faded in (the box left of the field shows the background).
tap z
start0=$(settled 5-game0-start expect_close "$MIMI_WORK/shine.png" "$left_box" 0.02 "character 0's game does not fade in")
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
# Seconds apart, the figures differ in the hundredths or the seconds' last digit (neither reachable
# by the sleigh): whatever covers the rest in both shots cannot hide the change.
expect_changed "$start0" "$play0" 80x16+650+60 5 "play time does not advance"
check_game_over 7-game0-over "$start0" "character 0"
tap c
settled 9-title-again expect_close "$MIMI_WORK/title0.png" 256x112+544+440 0.03 "back on the title after C" >/dev/null

# Character 1: both missiles (Z throws straight, X lobs), then game over again.
tap Down
settled 10-title-down expect_close "$MIMI_WORK/title1.png" 256x112+544+440 0.03 "second item chosen" >/dev/null
tap z
start1=$(settled 10-game1-start expect_close "$MIMI_WORK/shine.png" "$left_box" 0.02 "character 1's game does not fade in")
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
check_game_over 12-game1-over "$start1" "character 1"
tap c

# The staff roll: third item, then it runs to its end (2400 frames) and the program ends with 0.
tap Down
settled 13-title-down expect_close "$MIMI_WORK/title1.png" 256x112+544+440 0.03 "second item chosen again" >/dev/null
tap Down
settled 13-title-staff expect_close "$MIMI_WORK/title2.png" 256x112+544+440 0.03 "third item chosen" >/dev/null
tap z
# The credit picture in the bottom-right 512x384, under the text lines at the left; the first line
# comes in from frame 60.
expected_credit="$MIMI_WORK/credit-expected.png"
convert -size 800x600 xc:black "$MIMI_WORK/credit.png" -geometry +288+216 -composite "$expected_credit"
credit_shown() { # IMAGE LIMIT
  expect_close "$1" "$expected_credit" 500x200+300+400 "$2" "credit picture"
  expect_changed "$1" "$expected_credit" 200x20+32+64 20 "first staff line missing"
}
settled 14-credit credit_shown 0.03 >/dev/null
# 40 s at full speed; a loaded machine runs fewer frames a second (15 seen).
finish 400

# ---- Default settings (the graphics card when there is one): title, staff roll ended with Z --------
dir=$(mimi_game_dir "$build")
start_captioned default "$dir"
stepped 1-logo expect_close "$MIMI_WORK/logo-expected.png" 800x600+0+0 0.05 "the logo screen is not shown" >/dev/null
focus_game
tap z
# Another renderer may round blends differently: a little more tolerance.
settled 2-title expect_close "$MIMI_WORK/title0.png" 800x600+0+0 0.05 "title on the default renderer" >/dev/null
tap Up
settled 3-title-up expect_close "$MIMI_WORK/title2.png" 256x112+544+440 0.05 "menu wraps from the first item to the third" >/dev/null
tap z
settled 4-credit credit_shown 0.05 >/dev/null
tap z 0
finish 60

echo "e2e_play: all steps passed; screenshots in $MIMI_SHOTS"
