#!/usr/bin/env bash
# Full screen with and without a window manager, under Xvfb: FullScreen=1 puts the picture over the
# whole screen (the window at 0,0 the screen's size, the picture reaching the screen's right edge),
# F11 brings the 800x600 window back and F11 again full screen. With a window manager (evilwm) the
# game asks it; with none (a kiosk, a bare X session) nobody would answer, and the game covers the
# screen itself instead of drawing a screen-sized picture into its small window.
#   bash e2e_fullscreen.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
shopt -s inherit_errexit
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
. "$source_dir/tests/scripts/lib/game_window.sh"
trap mimi_cleanup EXIT
for tool in Xvfb evilwm xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
MIMI_WORK=$(mimi_temp_dir e2e-fullscreen)
dir=$(mimi_game_dir "$build" "$(printf '[Window]\nFullScreen=1\n[Draw]\nHardware=0\n[Sound]\nBgm=0\nSe=0\n')")

geometry() { # WINDOW: "X Y WIDTH HEIGHT"
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 }
         /Height:/ { h = $2 } END { print x, y, w, h }'
}
# The brightest pixel of the screen's rightmost 50 columns, 0..1: black unless the picture reaches there.
right_edge() {
  import -window root "$MIMI_WORK/screen.png" 2>/dev/null || { echo 0; return; }
  convert "$MIMI_WORK/screen.png" -gravity east -crop 50x+0+0 +repage -colorspace gray -format '%[fx:maxima]' info:
}
# Waits up to 60 s for the window to have GEOMETRY and, when EDGE is "lit", the picture to reach the
# screen's right edge.
wait_for() { # RUN WINDOW GEOMETRY EDGE WHAT
  local deadline=$((SECONDS + 60)) now lit
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "$1: the game ended: $(cat "$MIMI_WORK/$1.err")"
    now=$(geometry "$2")
    if [ "$now" = "$3" ]; then
      [ "$4" != lit ] && return
      lit=$(right_edge)
      awk -v l="$lit" 'BEGIN { exit !(l > 0.05) }' && return
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: $5 (window at $now, right edge ${lit:-not looked at})"
    sleep 0.5
  done
}

for wm in none evilwm; do
  mimi_start_xvfb
  screen=$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  if [ "$wm" = evilwm ]; then
    evilwm -fn fixed 2>"$MIMI_WORK/wm.err" &
    MIMI_PIDS+=($!)
  fi
  start_game "$wm" "$dir"
  full="0 0 ${screen%x*} ${screen#*x}"
  wait_for "$wm" "$window" "$full" lit "FullScreen=1 does not cover the $screen screen"
  xdotool mousemove --window "$window" 100 100
  xdotool key --window "$window" F11
  deadline=$((SECONDS + 60))
  until read -r x y w h < <(geometry "$window") && [ "$w $h" = "800 600" ] && [ "$x $y" != "0 0" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$wm: F11 does not bring the 800x600 window back (now $x $y ${w}x$h)"
    sleep 0.5
  done
  xdotool key --window "$window" F11
  wait_for "$wm" "$window" "$full" lit "F11 again does not cover the screen"
  echo "e2e_fullscreen: $wm: full screen over $screen, F11 to 800x600 and back"
  stop_game
done
