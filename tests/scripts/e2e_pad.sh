#!/usr/bin/env bash
# The real game in a virtual X display (Xvfb), played with nothing but a game pad: SDL's virtual
# controller, plugged in by the sdl_drive preload after the first frame and worked in steps of a
# given number of frames. The logo skipped, the title menu moved with the d-pad and the stick, a
# game with each character (running, jumping twice, swinging; running, throwing straight and
# lobbing), back to the title with button 3 after each game over, the attract demo started with the
# left shoulder. The game records what it read (--record) and logs its scenes (--events); the
# recording, traced by mimi-trace (the same game, call by call), shows what each press did.
#   bash e2e_pad.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
[ -f "$build/libsdl_drive.so" ] || fail "libsdl_drive.so is missing from $build"
work=$(mimi_temp_dir pad)
mimi_start_xvfb
# Small screen, free-running frames: over quickly. Frames are counted, never timed, so a loaded
# machine only makes it slower.
dir=$(mimi_game_dir "$build" "$(printf '[Window]\nSmallWindow=1\n[Draw]\nHardware=0\nFpsControl=2')")

: >"$work/steps"
(cd "$dir" && exec env SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_PAD=1 \
   SDL_DRIVE_STEPS="$work/steps" SDL_DRIVE_DONE="$work/done" \
   ./mimi --record "$work/pad.rec" --events "$work/pad.events" >"$work/pad.out" 2>"$work/pad.err") &
pid=$!
MIMI_PIDS+=("$pid")

# step FRAMES [CONTROL...]: the next FRAMES frames with exactly these pad controls down (as sdl_drive
# names them); returns once they have run. `now` is the game frame the next step starts at: the
# first waits after the first frame.
now=1
steps=0
step() {
  echo "$*" >>"$work/steps"
  steps=$((steps + 1))
  now=$((now + $1))
  local deadline=$((SECONDS + 300))
  until [ "$(cat "$work/done" 2>/dev/null || true)" = "$steps" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended during step $steps ($*): $(head -20 "$work/pad.err")"
    [ "$SECONDS" -lt "$deadline" ] || fail "step $steps ($*) did not finish within 300 s"
    sleep 0.02
  done
}
# press FRAMES CONTROL...: held for 5 frames, then FRAMES - 5 with nothing down.
press() {
  local frames=$1
  shift
  step 5 "$@"
  step $((frames - 5))
}
over=""
titles() { grep -c -- '-> Title$' "$work/pad.events" || true; }
# Left alone, the drops burst the player's lives away (4081 frames at most in 800 games traced); X is
# tapped until its release brings the title back. Button 3 means nothing during play.
back_to_title_with_x() { # NAME
  local before _
  before=$(titles)
  for _ in $(seq 300); do
    press 50 x
    if [ "$(titles)" -gt "$before" ]; then
      over=$(sed -n 's/ -> Title$//p' "$work/pad.events" | tail -n1)
      return
    fi
  done
  fail "$1: no game over and back to the title within 15000 frames: $(tr '\n' '|' <"$work/pad.events")"
}

# The logo skipped with A; on the title the d-pad goes down, the stick back up, A chooses Toki.
step 39
logo_a=$now
press 20 a
press 10 dpdown
press 10 lefty-
toki_start=$now
press 40 a
# Toki: runs right (d-pad), jumps (A), jumps again in the air (d-pad up), swings (B) in the air,
# runs left (stick), jumps (A), swings on the floor (B). The first drop comes in its frame 119.
run_right=$now
step 40 dpright
jump=$now
step 5 dpright a
step 10 dpright
jump2=$now
step 5 dpright dpup
swing_air=$((now + 10))
step 10
press 40 b
run_left=$now
step 30 leftx-
jump3=$now
step 5 leftx- a
step 35
swing_floor=$now
press 10 b
back_to_title_with_x "Toki's game"
over0=$over
# The stick down twice, the d-pad up once: Sylphie; runs right (stick), throws straight (A), lobs (B),
# runs left (d-pad).
step 30
press 15 lefty+
press 15 lefty+
press 15 dpup
sylphie_start=$now
press 50 a
sylphie_right=$now
step 30 leftx+
throw=$now
step 5 leftx+ a
step 25
lob=$now
press 20 b
sylphie_left=$now
step 15 dpleft
back_to_title_with_x "Sylphie's game"
over1=$over
# The left shoulder starts the attract demo, A leaves it.
step 20
demo=$now
press 150 leftshoulder
demo_a=$now
press 20 a
echo quit >>"$work/steps"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the game: exit status $status; stderr: $(head -20 "$work/pad.err")"
if [ -s "$work/pad.err" ]; then
  fail "complaints on stderr: $(head -20 "$work/pad.err")"
fi

# The scenes, on the frames the presses put them.
expected="0 start 512x384|N -> Logo|$logo_a -> Title|$toki_start -> GamePlay|"
expected+="$over0 GamePlay: score N hits N lives 0 time N|$over0 -> Title|"
expected+="$sylphie_start -> GamePlay|$over1 GamePlay: score N hits N lives 0 time N|"
expected+="$over1 -> Title|$demo -> Demo|$demo_a -> Title|$now end|"
shape=$(sed -E 's/^[0-9]+ -> Logo/N -> Logo/; s/(score|hits|time) [0-9]+/\1 N/g' "$work/pad.events" | tr '\n' '|')
[ "$shape" = "$expected" ] || fail "the game did not go as the pad played it: $shape (expected $expected)"

# What the game read: the pad's controls as the game's buttons, on the very frames they were pressed;
# each game over left on the release of X.
grep -E '^[0-9]+( |$)' "$work/pad.rec" >"$work/read"
while read -r frame buttons; do
  grep -qx "$frame${buttons:+ $buttons}" "$work/read" || fail "frame $frame: the game did not read \"$buttons\""
done <<EOF
$logo_a Button1
$((logo_a + 20)) Down
$((logo_a + 30)) Up
$run_right Right
$jump Right Button1
$jump2 Up Right
$swing_air Button2
$run_left Left
$jump3 Left Button1
$((over0 - 5)) Button3
$over0
$((sylphie_start - 15)) Up
$throw Right Button1
$lob Button2
$sylphie_left Left
$((over1 - 5)) Button3
$over1
$demo Button5
EOF

# The same game traced: what the player did with those buttons.
(cd "$build" && ./mimi-trace --input "$work/pad.rec" --events "$work/traced.events" >"$work/pad.trace" 2>"$work/trace.err") ||
  fail "mimi-trace on the recording: $(head -5 "$work/trace.err")"
diff -u "$work/pad.events" "$work/traced.events" >"$work/trace.diff" ||
  fail "mimi-trace replays another game than was played: $(head -30 "$work/trace.diff")"
# Per frame (the number of frames presented before it): the player's figure and where it is drawn,
# the first frame each kind of missile is drawn in Sylphie's game, and the sounds.
awk -v toki="$toki_start" -v right="$run_right" -v jump="$jump" -v air="$swing_air" -v left="$run_left" \
  -v jump3="$jump3" -v floor="$swing_floor" -v sylphie="$sylphie_start" -v sright="$sylphie_right" \
  -v throw="$throw" -v lob="$lob" -v sleft="$sylphie_left" '
  $1 == "PresentFrame" { f++; next }
  $1 == "DrawImageRotated" && $6 ~ /^(toki|sylphie)#/ { who[f] = substr($6, 1, index($6, "#") - 1); x[f] = $2; y[f] = $3 }
  $1 == "DrawImageRotated" && $6 ~ /^weapon[23]#/ { k = substr($6, 1, 7); if (!(k in first) && f >= sylphie) first[k] = f }
  $1 == "StartSound" { sound[f] = sound[f] " " $2 }
  function check(ok, what) { if (!ok) { print what; bad = 1 } }
  function highest(from, to,   i, m) { m = 100000; for (i = from; i <= to; i++) if (y[i] < m) m = y[i]; return m }
  END {
    check(who[toki + 1] == "toki", "the first item chose " who[toki + 1] ", not toki")
    check(x[jump - 1] - x[right] >= 60, "toki did not run right (x " x[right] " to " x[jump - 1] ")")
    check(highest(jump, jump + 60) <= y[jump - 1] - 100, "toki did not jump twice (y " y[jump - 1] ", highest " highest(jump, jump + 60) ")")
    check(index(sound[air], "swing32.wav") > 0, "toki did not swing in the air (sounds:" sound[air] ")")
    check(x[jump3 - 1] - x[left] <= -60, "toki did not run left (x " x[left] " to " x[jump3 - 1] ")")
    check(highest(jump3, jump3 + 39) <= y[jump3 - 1] - 40, "toki did not jump from the floor (y " y[jump3 - 1] ", highest " highest(jump3, jump3 + 39) ")")
    check(index(sound[floor], "swing32.wav") > 0, "toki did not swing on the floor (sounds:" sound[floor] ")")
    check(who[sylphie + 1] == "sylphie", "the second item chose " who[sylphie + 1] ", not sylphie")
    check(x[throw - 1] - x[sright] >= 60, "sylphie did not run right (x " x[sright] " to " x[throw - 1] ")")
    check(first["weapon2"] == throw, "no straight throw on A (first at frame " first["weapon2"] ")")
    check(first["weapon3"] == lob, "no lob on B (first at frame " first["weapon3"] ")")
    check(x[sleft + 14] - x[sleft] <= -20, "sylphie did not run left (x " x[sleft] " to " x[sleft + 14] ")")
    exit bad
  }' "$work/pad.trace" >"$work/checks" || fail "$(cat "$work/checks")"

echo "e2e_pad: the game played with the pad alone went as pressed"
