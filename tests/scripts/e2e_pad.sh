#!/usr/bin/env bash
# The real game in a virtual X display (Xvfb), played with nothing but a game pad: SDL's virtual
# controller, plugged in by the sdl_drive preload after the first frame and worked by a script of
# presses on exact frames. The logo skipped, the title menu moved with the d-pad and the stick, a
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

# Pad controls as sdl_drive names them, from that presented frame on. A game left alone ends within
# 2700 frames (the longest of 800 games traced with these presses); each is given 5000 before X.
cat >"$work/pad.keys" <<'EOF'
# the logo skipped with A; on the title the d-pad goes down, the stick back up, A chooses Toki
40 a
45
60 dpdown
65
70 lefty-
75
80 a
85
# Toki: runs right (d-pad), jumps (A), jumps again in the air (d-pad up), swings (B) in the air,
# runs left (stick), jumps (A), swings on the floor (B)
120 dpright
160 dpright a
165 dpright
175 dpright dpup
180
190 b
195
230 leftx-
260 leftx- a
265
300 b
305
# left alone until the drops have burst its lives; X (button 3, on release) back to the title
5100 x
5110
# the stick down twice, the d-pad up once: Sylphie; runs right (stick), throws straight (A), lobs
# (B), runs left (d-pad)
5200 lefty+
5205
5215 lefty+
5220
5230 dpup
5235
5250 a
5255
5300 leftx+
5330 leftx+ a
5335
5360 b
5365
5380 dpleft
5395
10300 x
10310
# the left shoulder starts the attract demo, A leaves it
10400 leftshoulder
10405
10550 a
10555
EOF
frames=10650

(cd "$dir" && env SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_PAD=1 \
   SDL_DRIVE_SCRIPT="$work/pad.keys" SDL_DRIVE_FRAMES="$frames" timeout 900 \
   ./mimi --record "$work/pad.rec" --events "$work/pad.events" >"$work/pad.out" 2>"$work/pad.err") ||
  fail "the game: exit status $?; stderr: $(head -20 "$work/pad.err")"
if [ -s "$work/pad.err" ]; then
  fail "complaints on stderr: $(head -20 "$work/pad.err")"
fi

# The scenes, on the frames the presses put them.
shape=$(sed -E 's/^[0-9]+ -> Logo/N -> Logo/; s/(score|hits|time) [0-9]+/\1 N/g' "$work/pad.events" | tr '\n' '|')
expected='0 start 512x384|N -> Logo|40 -> Title|80 -> GamePlay|5110 GamePlay: score N hits N lives 0 time N|'
expected+='5110 -> Title|5250 -> GamePlay|10310 GamePlay: score N hits N lives 0 time N|10310 -> Title|'
expected+='10400 -> Demo|10550 -> Title|10650 end|'
[ "$shape" = "$expected" ] || fail "the game did not go as the pad played it: $(tr '\n' '|' <"$work/pad.events")"

# What the game read: the pad's controls as the game's buttons, on the very frames they were pressed.
grep -E '^[0-9]+( |$)' "$work/pad.rec" >"$work/read"
while read -r frame buttons; do
  grep -qx "$frame $buttons" "$work/read" || fail "frame $frame: the game did not read \"$buttons\""
done <<'EOF'
40 Button1
60 Down
70 Up
120 Right
160 Right Button1
175 Up Right
190 Button2
230 Left
260 Left Button1
5100 Button3
5230 Up
5330 Right Button1
5360 Button2
10400 Button5
EOF

# The same game traced: what the player did with those buttons.
(cd "$build" && ./mimi-trace --input "$work/pad.rec" --events "$work/traced.events" >"$work/pad.trace" 2>"$work/trace.err") ||
  fail "mimi-trace on the recording: $(head -5 "$work/trace.err")"
diff -u "$work/pad.events" "$work/traced.events" >"$work/trace.diff" ||
  fail "mimi-trace replays another game than was played: $(head -30 "$work/trace.diff")"
# Per frame (the number of frames presented before): the player's figure, where it is drawn, the
# missiles that appear and the sounds.
awk '
  $1 == "PresentFrame" { f++; next }
  $1 == "DrawImageRotated" && $6 ~ /^(toki|sylphie)#/ { who[f] = substr($6, 1, index($6, "#") - 1); x[f] = $2; y[f] = $3 }
  $1 == "DrawImageRotated" && $6 ~ /^weapon[23]#/ { k = substr($6, 1, 7); if (!(k in first) && f >= 5250) first[k] = f }
  $1 == "StartSound" { sound[f] = sound[f] " " $2 }
  function check(ok, what) { if (!ok) { print what; bad = 1 } }
  function highest(from, to,   i, m) { m = 100000; for (i = from; i <= to; i++) if (y[i] < m) m = y[i]; return m }
  END {
    check(who[100] == "toki", "the first item chose " who[100] ", not toki")
    check(x[159] - x[120] >= 60, "toki did not run right (x " x[120] " to " x[159] ")")
    check(highest(160, 229) <= y[159] - 100, "toki did not jump twice (y " y[159] ", highest " highest(160, 229) ")")
    check(index(sound[190], "swing32.wav") > 0, "toki did not swing in the air (sounds:" sound[190] ")")
    check(x[259] - x[230] <= -60, "toki did not run left (x " x[230] " to " x[259] ")")
    check(highest(260, 299) <= y[259] - 40, "toki did not jump from the floor (y " y[259] ", highest " highest(260, 299) ")")
    check(index(sound[300], "swing32.wav") > 0, "toki did not swing on the floor (sounds:" sound[300] ")")
    check(who[5300] == "sylphie", "the second item chose " who[5300] ", not sylphie")
    check(x[5329] - x[5300] >= 60, "sylphie did not run right (x " x[5300] " to " x[5329] ")")
    check(first["weapon2"] == 5330, "no straight throw on A (first at frame " first["weapon2"] ")")
    check(first["weapon3"] == 5360, "no lob on B (first at frame " first["weapon3"] ")")
    check(x[5394] - x[5380] <= -20, "sylphie did not run left (x " x[5380] " to " x[5394] ")")
    exit bad
  }' "$work/pad.trace" >"$work/checks" || fail "$(cat "$work/checks")"

echo "e2e_pad: the game played with the pad alone went as pressed"
