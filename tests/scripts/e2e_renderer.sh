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
. "$source_dir/tests/scripts/lib/game_window.sh"
trap mimi_cleanup EXIT
for tool in Xvfb evilwm xdotool xev xwininfo convert compare perl; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

MIMI_WORK=$(mimi_temp_dir e2e-renderer)
MIMI_SHOTS="$build/e2e-screenshots"
MIMI_SHOT_PREFIX=renderer-
mkdir -p "$MIMI_SHOTS"
mimi_start_xvfb
# Full screen needs a window manager that does it (the game asks for it the standard way).
evilwm -fn fixed 2>"$MIMI_WORK/wm.err" &
MIMI_PIDS+=($!)
# Everything that happens to the top-level windows of this display: the game's, framed by the window
# manager.
xev -root -event substructure >"$MIMI_WORK/xev" 2>&1 &
MIMI_PIDS+=($!)

mimi_picture "$build/Resource" title "$MIMI_WORK/title.png"
mimi_picture "$build/Resource" menu "$MIMI_WORK/menu.png"
mimi_picture "$build/Resource" logo "$MIMI_WORK/logo.png"
convert -size 800x600 xc:white "$MIMI_WORK/logo.png" -geometry +272+172 -composite "$MIMI_WORK/logo-expected.png"
# The title with its first menu item chosen (e2e_play draws it the same way), and the same scaled to
# the 1024x768 screen as full screen shows it.
convert "$MIMI_WORK/title.png" \
  \( "$MIMI_WORK/menu.png" -crop 256x32+0+0 +repage -transparent '#FF00FF' \) -geometry +544+440 -composite \
  \( "$MIMI_WORK/menu.png" -crop 256x32+0+32 +repage -transparent '#FF00FF' -channel A -evaluate multiply 0.25 +channel \) -geometry +576+480 -composite \
  \( "$MIMI_WORK/menu.png" -crop 256x32+0+64 +repage -transparent '#FF00FF' -channel A -evaluate multiply 0.25 +channel \) -geometry +576+520 -composite \
  -alpha off "$MIMI_WORK/title-expected.png"
convert "$MIMI_WORK/title-expected.png" -resize 1024x768 "$MIMI_WORK/title-full.png"

# Shots until the picture is within LIMIT of EXPECTED (as a whole), for up to 60 s (the logo and the
# fades take their time on a loaded machine).
settled_close() { # NAME EXPECTED LIMIT WHAT
  settled "$1" expect_close "$2" "" "$3" "$4" >/dev/null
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
# Z on the title would start a game).
to_title() { # LIMIT
  stepped logo expect_close "$MIMI_WORK/logo-expected.png" "" 0.05 "the logo is not shown" >/dev/null
  tap z 0
  settled_close title "$MIMI_WORK/title-expected.png" "$1" "the title is not shown"
}
# Escape, held a little: the game looks at it once a frame.
quit_game() {
  hold Escape 0.2
  game_ended 30
}
# The windows the game mapped and unmapped so far (the X server holds nobody else's).
window_events() { grep -cE "^$1 event" "$MIMI_WORK/xev" || true; }

# ---- Default settings: the software renderer in the accelerated one's place -----------------------
dir=$(mimi_game_dir "$build" "$(printf '[Debug]\nLog=1')")
start_game default "$dir"
focus_game
to_title 0.03
said=$(grep -c "drawing with SDL's software renderer, as Hardware=0 does" "$MIMI_WORK/default.err" || true)
[ "$said" -eq 1 ] || fail "default: the switch to software drawing said $said times on stderr: $(cat "$MIMI_WORK/default.err")"
grep -q "Hardware=1: .*drawing with the software renderer" "$dir/mimi.log" ||
  fail "default: the switch is not in the log"
grep -q "Drawing with the software renderer" "$dir/mimi.log" || fail "default: the log names another renderer"
if [ "$(window_events MapNotify)" -ne 1 ] || [ "$(window_events UnmapNotify)" -ne 0 ]; then
  fail "default: the window was replaced or shown more than once: $(grep -E '^(Create|Destroy|Map|Unmap)Notify' "$MIMI_WORK/xev" | tr '\n' ' ')"
fi
# Full screen and back, the picture scaled with it.
xdotool key F11
size_becomes 1024 768 "F11"
focus_game
settled_close full "$MIMI_WORK/title-full.png" 0.05 "the title does not fill the full screen"
xdotool key alt+Return
size_becomes 800 600 "Alt+Enter back to the window"
focus_game
settled_close window-again "$MIMI_WORK/title-expected.png" 0.03 "the title is not shown back in the window"
quit_game
other=$(grep -v "drawing with SDL's software renderer" "$MIMI_WORK/default.err" || true)
[ -z "$other" ] || fail "default: more on stderr: $other"

# ---- SDL_RENDER_DRIVER=opengl: asked for by name, kept ---------------------------------------------
maps_before=$(window_events MapNotify)
dir=$(mimi_game_dir "$build" "$(printf '[Debug]\nLog=1')")
start_game opengl "$dir" SDL_RENDER_DRIVER=opengl
focus_game
# Another renderer rounds blends differently: a little more tolerance.
to_title 0.05
grep -q "Drawing with the opengl renderer" "$dir/mimi.log" || fail "opengl: the renderer asked for is not used"
if grep -q "software renderer" "$MIMI_WORK/opengl.err"; then
  fail "opengl: switched to software drawing although OpenGL was asked for"
fi
[ "$(window_events MapNotify)" -eq $((maps_before + 1)) ] || fail "opengl: the window was replaced"
quit_game

echo "e2e_renderer: all steps passed; screenshots in $MIMI_SHOTS"
