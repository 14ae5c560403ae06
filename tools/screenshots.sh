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
. "$source_dir/tests/scripts/lib/game_window.sh"
trap mimi_cleanup EXIT
mimi_start_xvfb
MIMI_WORK=$(mimi_temp_dir screenshots)
MIMI_SHOTS=$out

start() { # SIZE INI: photographs are named SIZE-NAME.png
  start_game "$1" "$(mimi_game_dir "$build" "$2")"
  focus_game
}

for size in large small; do
  ini="[Debug]
Invincibility=1"
  [ "$size" = small ] && ini="[Window]
SmallWindow=1
$ini"
  # logo, story, title, demo
  start "$size" "$ini"
  sleep 3 && shot "logo"
  sleep 4.3 && shot "story"
  tap z 1.2 && shot "title"
  tap s 9 && shot "demo"
  stop_game
  # a game with each character: the start banner, play with drops, a late moment with many
  for character in 0 1; do
    start "$size" "$ini"
    sleep 3 && tap z 1.5
    [ "$character" = 1 ] && tap Down 0.3
    tap z 0.4 && shot "game$character-start"
    for round in 1 2 3 4 5 6 7 8; do
      hold Right 0.5
      if [ "$character" = 0 ]; then tap Up 0.05; tap x 0.3; else tap z 0.1; tap x 0.3; fi
      hold Left 0.6
      [ "$round" = 4 ] && shot "game$character-play"
    done
    shot "game$character-later"
    stop_game
  done
  # game over (lives lost), then the staff roll
  start "$size" "${ini/Invincibility=1/Invincibility=0}"
  sleep 3 && tap z 1.5 && tap z 1
  sleep 45 && shot "gameover"
  tap c 1.5 && tap Up 0.4 && tap z 2.5 && shot "credit"
  sleep 20 && shot "credit-late"
  stop_game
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
