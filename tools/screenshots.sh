#!/usr/bin/env bash
# Photographs every scene of the real game in a virtual X display, on the 800x600 and the
# 512x384 screen, and builds the README's contact sheet from the photographs.
#   bash tools/screenshots.sh BUILD_DIR OUT_DIR [CONTACT_SHEET]
# Needs Xvfb, xdotool and ImageMagick (./test installs them). Play is live, so the drops differ
# from run to run.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
sheet=${3-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
mimi_start_xvfb

pid="" window=""
start() { # INI
  local dir
  dir=$(mimi_game_dir "$build" "$1")
  (cd "$dir" && SDL_AUDIODRIVER=dummy exec ./mimi >/dev/null 2>&1) &
  pid=$!
  MIMI_PIDS+=("$pid")
  window=$(timeout 20 xdotool search --sync --pid "$pid" --name . | head -n1) || fail "no window"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
tap() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep "${2:-0.2}"; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
shot() { import -window "$window" "$out/$1.png"; }

for size in large small; do
  ini="[Debug]
Invincibility=1"
  [ "$size" = small ] && ini="[Window]
SmallWindow=1
$ini"
  # logo, story, title, demo
  start "$ini"
  sleep 3 && shot "$size-logo"
  sleep 4.3 && shot "$size-story"
  tap z 1.2 && shot "$size-title"
  tap s 9 && shot "$size-demo"
  stop
  # a game with each character: the start banner, play with drops, a late moment with many
  for character in 0 1; do
    start "$ini"
    sleep 3 && tap z 1.5
    [ "$character" = 1 ] && tap Down 0.3
    tap z 0.4 && shot "$size-game$character-start"
    for round in 1 2 3 4 5 6 7 8; do
      hold Right 0.5
      if [ "$character" = 0 ]; then tap Up 0.05; tap x 0.3; else tap z 0.1; tap x 0.3; fi
      hold Left 0.6
      [ "$round" = 4 ] && shot "$size-game$character-play"
    done
    shot "$size-game$character-later"
    stop
  done
  # game over (lives lost), then the staff roll
  start "${ini/Invincibility=1/Invincibility=0}"
  sleep 3 && tap z 1.5 && tap z 1
  sleep 45 && shot "$size-gameover"
  tap c 1.5 && tap Up 0.4 && tap z 2.5 && shot "$size-credit"
  sleep 20 && shot "$size-credit-late"
  stop
done

if [ -n "$sheet" ]; then
  # The title, the two characters at play and the staff roll; the small screen below.
  montage "$out"/large-title.png "$out"/large-game0-later.png "$out"/large-game1-later.png "$out"/large-credit.png \
    -tile 4x1 -geometry 320x240+3+3 -background '#10142c' "$out/row-large.png"
  montage "$out"/small-logo.png "$out"/small-story.png "$out"/small-game0-play.png "$out"/small-gameover.png \
    -tile 4x1 -geometry 320x240+3+3 -background '#10142c' "$out/row-small.png"
  convert "$out/row-large.png" "$out/row-small.png" -append -colors 256 "PNG8:$sheet"
  rm -f "$out/row-large.png" "$out/row-small.png"
fi
echo "screenshots in $out"
