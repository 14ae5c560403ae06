# shellcheck shell=bash
# The real game in a window of an X server (Xvfb), driven with xdotool and photographed with
# ImageMagick's import: the helpers the window tests and tools/screenshots.sh share (sourced after
# common.sh, whose mimi_cleanup stops the game, and image_checks.sh for the checks of shots).
# The game under way: pid, run (the name it was started under), window (its newest window). Its
# output goes to $MIMI_WORK/RUN.out and RUN.err; shots to $MIMI_SHOTS/${MIMI_SHOT_PREFIX}RUN-NAME.png.

pid="" run="" window=""
MIMI_SHOT_PREFIX=${MIMI_SHOT_PREFIX-}

# The newest window the game has mapped: SDL replaces a window that was not made for the renderer it
# sets up (OpenGL ES, say), and the keys and shots must follow. Empty while there is none.
game_window() {
  xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | tail -n1 || true
}

# start_game RUN DIR [ENV...]: the game in DIR (see mimi_game_dir), with the dummy sound driver and the
# given VAR=VALUE settings; returns once it shows a window (up to 60 s).
start_game() {
  run=$1
  local dir=$2
  shift 2
  (cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$@" ./mimi >"$MIMI_WORK/$run.out" 2>"$MIMI_WORK/$run.err") &
  pid=$!
  MIMI_PIDS+=("$pid")
  local deadline=$((SECONDS + 60))
  until window=$(game_window) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || fail "$run: the game ended without a window: $(cat "$MIMI_WORK/$run.err")"
    [ "$SECONDS" -lt "$deadline" ] || fail "$run: no window appeared"
    sleep 0.2
  done
}

# Keys go to the game's newest window: the game pauses without the focus. The pointer goes there too,
# as a window manager gives the focus to the window under it.
focus_game() {
  window=$(game_window)
  xdotool mousemove --window "$window" 100 100
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}

# Keys are held a few frames: a tap shorter than a frame could fall between two reads.
tap() { # KEY [PAUSE AFTER, default 0.15 s]
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
  sleep "${2:-0.15}"
}
hold() { # KEY SECONDS
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# shot NAME: photographs the game's window, prints the picture's path.
shot() {
  local image="$MIMI_SHOTS/$MIMI_SHOT_PREFIX$run-$1.png" _
  for _ in 1 2 3; do
    kill -0 "$pid" 2>/dev/null || fail "$run: the game ended before screenshot $1"
    window=$(game_window)
    if import -window "$window" "$image" 2>/dev/null; then
      echo "$image"
      return
    fi
    sleep 0.2 # the window was replaced between the look-up and the shot
  done
  fail "$run: no screenshot $1 of the game's window"
}

# game_ended SECONDS: waits that long at most for the game to end; its status must be 0.
game_ended() {
  local status=0 _
  for _ in $(seq "$1"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 1
  done
  kill -0 "$pid" 2>/dev/null && fail "$run: still running after $1 s"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$run: exit status $status; stderr: $(cat "$MIMI_WORK/$run.err")"
}

# Stops the game whatever it is doing.
stop_game() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Checks of shots that fail naming the run (with image_checks.sh). GEOMETRY "" is the whole picture.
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

# settled NAME CHECK ARGS...: shot NAME, retaken until `CHECK SHOT ARGS...` passes, for up to 60 s;
# prints the shot. Every scene fades in over its first 32 frames and a key takes effect at the next
# frame, both later on a loaded machine; a wrong picture never passes, and fails with CHECK's message.
# A key pressed before the scene it is meant for is lost (loading reads and drops it, two presses
# of one key between two frames count once): each key waits for the shot showing its scene.
settled() {
  local deadline=$((SECONDS + 60)) image
  while :; do
    image=$(shot "$1")
    if ("$2" "$image" "${@:3}") 2>/dev/null; then
      echo "$image"
      return
    fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.5
  done
  "$2" "$image" "${@:3}"
  echo "$image"
}

# stepped NAME CHECK ARGS...: like settled, for a scene that lasts only a few seconds (the logo: 180
# frames, the first 32 fading in). The game is stopped while each shot is taken and checked, then runs
# for a second (60 frames at most), so however slow the checks, the logo is shot at least twice.
stepped() {
  local deadline=$((SECONDS + 300)) image passed
  while :; do
    kill -STOP "$pid"
    image=$(shot "$1")
    passed=0
    ("$2" "$image" "${@:3}") 2>/dev/null && passed=1
    kill -CONT "$pid"
    if [ "$passed" -eq 1 ]; then
      echo "$image"
      return
    fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 1
  done
  "$2" "$image" "${@:3}"
  echo "$image"
}
