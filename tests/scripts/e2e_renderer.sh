#!/usr/bin/env bash
# The default drawing on an X server whose OpenGL rasterises in software (Xvfb: Mesa's llvmpipe or
# swrast): the game puts the accelerated renderer aside for the software one and says so once, on
# standard error and in its log; it opens one window and never replaces it; the title looks as the
# software renderer draws it, also in full screen (F11) and back. SDL_RENDER_DRIVER naming the OpenGL
# renderer keeps that one, same window, same picture within the renderers' rounding.
#   bash e2e_renderer.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
shopt -s inherit_errexit
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
. "$source_dir/tests/scripts/lib/image_checks.sh"
trap mimi_cleanup EXIT
for tool in Xvfb evilwm xdotool xev xwininfo convert compare perl; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

work=$(mimi_temp_dir e2e-renderer)
shots="$build/e2e-screenshots"
mkdir -p "$shots"
mimi_start_xvfb
# Full screen needs a window manager that does it (the game asks for it the standard way).
evilwm -fn fixed 2>"$work/wm.err" &
MIMI_PIDS+=($!)
# Everything that happens to the top-level windows of this display: the game's, framed by the window
# manager.
xev -root -event substructure >"$work/xev" 2>&1 &
MIMI_PIDS+=($!)

mimi_picture "$build/Resource" title "$work/title.png"
mimi_picture "$build/Resource" menu "$work/menu.png"
mimi_picture "$build/Resource" logo "$work/logo.png"
convert -size 800x600 xc:white "$work/logo.png" -geometry +272+172 -composite "$work/logo-expected.png"
# The title with its first menu item chosen (e2e_play draws it the same way), and the same scaled to
# the 1024x768 screen as full screen shows it.
convert "$work/title.png" \
  \( "$work/menu.png" -crop 256x32+0+0 +repage -transparent '#FF00FF' \) -geometry +544+440 -composite \
  \( "$work/menu.png" -crop 256x32+0+32 +repage -transparent '#FF00FF' -channel A -evaluate multiply 0.25 +channel \) -geometry +576+480 -composite \
  \( "$work/menu.png" -crop 256x32+0+64 +repage -transparent '#FF00FF' -channel A -evaluate multiply 0.25 +channel \) -geometry +576+520 -composite \
  -alpha off "$work/title-expected.png"
convert "$work/title-expected.png" -resize 1024x768 "$work/title-full.png"

pid="" window="" run=""
start_game() { # RUN DIR [ENV...]
  run=$1
  local dir=$2
  shift 2
  (cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$@" ./mimi >"$work/$run.out" 2>"$work/$run.err") &
  pid=$!
  MIMI_PIDS+=("$pid")
  local deadline=$((SECONDS + 60))
  until window=$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | tail -n1) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || fail "$run: the game ended without a window: $(cat "$work/$run.err")"
    [ "$SECONDS" -lt "$deadline" ] || fail "$run: no window appeared"
    sleep 0.2
  done
  focus_game
}
# The window manager gives the focus to the window under the pointer, and the game pauses without it.
focus_game() {
  xdotool mousemove --window "$window" 100 100
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}
shot() { # NAME
  import -window "$window" "$shots/renderer-$run-$1.png" 2>/dev/null || fail "$run: no screenshot $1"
  echo "$shots/renderer-$run-$1.png"
}
# Shots until the picture is within LIMIT of EXPECTED, for up to 60 s (the logo and the fades take
# their time on a loaded machine).
settled() { # NAME EXPECTED LIMIT WHAT
  local deadline=$((SECONDS + 60)) image d
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "$run: the game ended before $1: $(cat "$work/$run.err")"
    image=$(shot "$1")
    d=$(rmse "$image" "$2")
    less_than "$d" "$3" && return
    [ "$SECONDS" -lt "$deadline" ] || fail "$run: $4 (RMS difference $d, limit $3; see $image)"
    sleep 0.5
  done
}
size_becomes() { # W H WHAT
  local deadline=$((SECONDS + 30)) geometry=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    geometry=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$geometry" = "$1x$2" ] && return
    sleep 0.2
  done
  fail "$run: $3: the window is $geometry, expected $1x$2"
}
# The title, reached by skipping the logo with Z once it shows (a key during loading is lost; a second
# Z on the title would start a game). The game stands still while the logo is looked for.
to_title() { # LIMIT
  local deadline=$((SECONDS + 120)) image shown
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "$run: the game ended before the logo: $(cat "$work/$run.err")"
    kill -STOP "$pid"
    image=$(shot logo)
    shown=0
    less_than "$(rmse "$image" "$work/logo-expected.png")" 0.05 && shown=1
    kill -CONT "$pid"
    [ "$shown" -eq 1 ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "$run: the logo is not shown (see $image)"
    sleep 0.3
  done
  xdotool keydown z
  sleep 0.1
  xdotool keyup z
  settled title "$work/title-expected.png" "$1" "the title is not shown"
}
quit_game() {
  local status=0
  # Held a little: the game looks at Escape once a frame.
  xdotool keydown Escape
  sleep 0.2
  xdotool keyup Escape
  for _ in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  kill -0 "$pid" 2>/dev/null && fail "$run: Escape did not end the game"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$run: exit status $status: $(cat "$work/$run.err")"
}
# The windows the game mapped and unmapped so far (the X server holds nobody else's).
window_events() { grep -cE "^$1 event" "$work/xev" || true; }

# ---- Default settings: the software renderer in the accelerated one's place -----------------------
dir=$(mimi_game_dir "$build" "$(printf '[Debug]\nLog=1')")
start_game default "$dir"
to_title 0.03
said=$(grep -c "drawing with SDL's software renderer, as Hardware=0 does" "$work/default.err" || true)
[ "$said" -eq 1 ] || fail "default: the switch to software drawing said $said times on stderr: $(cat "$work/default.err")"
grep -q "Hardware=1: .*drawing with the software renderer" "$dir/mimi.log" ||
  fail "default: the switch is not in the log"
grep -q "Drawing with the software renderer" "$dir/mimi.log" || fail "default: the log names another renderer"
if [ "$(window_events MapNotify)" -ne 1 ] || [ "$(window_events UnmapNotify)" -ne 0 ]; then
  fail "default: the window was replaced or shown more than once: $(grep -E '^(Create|Destroy|Map|Unmap)Notify' "$work/xev" | tr '\n' ' ')"
fi
# Full screen and back, the picture scaled with it.
xdotool key F11
size_becomes 1024 768 "F11"
focus_game
settled full "$work/title-full.png" 0.05 "the title does not fill the full screen"
xdotool key alt+Return
size_becomes 800 600 "Alt+Enter back to the window"
focus_game
settled window-again "$work/title-expected.png" 0.03 "the title is not shown back in the window"
quit_game
other=$(grep -v "drawing with SDL's software renderer" "$work/default.err" || true)
[ -z "$other" ] || fail "default: more on stderr: $other"

# ---- SDL_RENDER_DRIVER=opengl: asked for by name, kept ---------------------------------------------
maps_before=$(window_events MapNotify)
dir=$(mimi_game_dir "$build" "$(printf '[Debug]\nLog=1')")
start_game opengl "$dir" SDL_RENDER_DRIVER=opengl
# Another renderer rounds blends differently: a little more tolerance.
to_title 0.05
grep -q "Drawing with the opengl renderer" "$dir/mimi.log" || fail "opengl: the renderer asked for is not used"
if grep -q "software renderer" "$work/opengl.err"; then
  fail "opengl: switched to software drawing although OpenGL was asked for"
fi
[ "$(window_events MapNotify)" -eq $((maps_before + 1)) ] || fail "opengl: the window was replaced"
quit_game

echo "e2e_renderer: all steps passed; screenshots in $shots"
