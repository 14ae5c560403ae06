#!/usr/bin/env bash
# The real game in a virtual X display (Xvfb), played by a script of key presses (the sdl_drive preload)
# and recorded with --record: both characters, each game to its game over, back to the title each
# time. The recording is then replayed headless (mimi-trace --input) and in the real window
# (--replay, with other keys pressed meanwhile and another Mimi.ini): each run must log the same
# start, the same scene changes on the same frames and the same final score, lives and play time of
# both games. Last, a game killed while it records leaves a recording that can still be replayed.
#   bash e2e_replay.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
[ -f "$build/libsdl_drive.so" ] || fail "libsdl_drive.so is missing from $build"
work=$(mimi_temp_dir replay)
mimi_start_xvfb

# Recorded on the small screen with free-running frames (over quickly); the replay's own Mimi.ini
# asks for the big screen, which the recording overrides.
record_dir=$(mimi_game_dir "$build" "$(printf '[Window]\nSmallWindow=1\n[Draw]\nHardware=0\nFpsControl=2')")
replay_dir=$(mimi_game_dir "$build" "$(printf '[Window]\nSmallWindow=0\n[Draw]\nHardware=0\nFpsControl=2')")

# Frames as the game counts them. Left alone, a game on the small screen ends within 2500 frames
# (the longest of 300 seeds in mimi-trace); each waits 3600 before C.
cat >"$work/play.keys" <<'EOF'
# the logo skipped
40 Z
45
# the first character: run right, jump twice, swing; run left, jump, swing
80 Z
85
120 Right
160 Right Up
165 Right
175 Right Up
180
190 X
195
230 Left
260 Left Z
265
280 X
285
# left alone until the drops have burst its three lives; C (on release) back to the title
3700 C
3710
# the second character: run, throw straight, lob
3800 Down
3805
3820 Z
3825
3900 Right
3930 Right Z
3935 Right X
3940
3960 Z
3965
3980 X
3985
7450 C
7460
EOF
frames=7600
# Keys pressed while the recording replays (S in the loading would hold it up, S on the title would
# start the demo, C could end a game early), and one after it ends: Z on the title starts a game.
cat >"$work/noise.keys" <<'EOF'
20 S
35
50 S Down
52
100 Left Z
400 C
401
3000 C
3001
3705 Up
3706
7700 Z
7705
EOF

run_game() { # DIR NAME KEYS FRAMES ARGUMENTS...
  local dir=$1 name=$2 keys=$3 count=$4 status=0
  shift 4
  (cd "$dir" && env SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_SCRIPT="$keys" \
     SDL_DRIVE_FRAMES="$count" timeout 900 ./mimi "$@" >"$work/$name.out" 2>"$work/$name.err") || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status; stderr: $(head -20 "$work/$name.err")"
  if [ -s "$work/$name.err" ]; then
    fail "$name: complaints on stderr: $(head -20 "$work/$name.err")"
  fi
}

# ---- The recorded game -------------------------------------------------------------------------
run_game "$record_dir" record "$work/play.keys" "$frames" --record "$work/run.rec" --events "$work/recorded.events"
recorded="$work/recorded.events"
shape=$(sed -E 's/^[0-9]+ //; s/(score|hits|time) [0-9]+/\1 N/g' "$recorded" | tr '\n' '|')
expected_shape='start 512x384|-> Logo|-> Title|-> GamePlay|GamePlay: score N hits N lives 0 time N|-> Title|-> GamePlay|GamePlay: score N hits N lives 0 time N|-> Title|end|'
[ "$shape" = "$expected_shape" ] || fail "the recorded game did not go as scripted: $(cat "$recorded")"
grep -qx "$frames end" "$recorded" || fail "the recorded run did not last $frames frames: $(tail -1 "$recorded")"
[ "$(tail -n1 "$work/run.rec")" = "end $frames" ] || fail "the recording does not end with 'end $frames'"
grep -qE '^seed [0-9]+$' "$work/run.rec" || fail "the recording keeps no seed"
echo "recorded: $(tr '\n' '|' <"$recorded")"

# ---- Headless: mimi-trace takes the recording as it is ------------------------------------------
(cd "$build" && ./mimi-trace --input "$work/run.rec" --events "$work/traced.events" >"$work/run.trace" 2>"$work/trace.err") ||
  fail "mimi-trace on the recording: $(head -5 "$work/trace.err")"
diff -u "$recorded" "$work/traced.events" >"$work/trace.diff" ||
  fail "mimi-trace replays another game than was played: $(head -30 "$work/trace.diff")"

# ---- In the window, with other keys pressed and another Mimi.ini ---------------------------------
run_game "$replay_dir" replay "$work/noise.keys" $((frames + 300)) --replay "$work/run.rec" --events "$work/replayed.events"
head -n -1 "$recorded" >"$work/recorded.played"
head -n "$(wc -l <"$work/recorded.played")" "$work/replayed.events" >"$work/replayed.played"
diff -u "$work/recorded.played" "$work/replayed.played" >"$work/replay.diff" ||
  fail "the replay in the window went otherwise than the recorded game: $(head -30 "$work/replay.diff")"
# After the recording's end the keys count again: Z on the title starts a game.
awk -v end="$frames" '$2 == "->" && $3 == "GamePlay" && $1 >= end { found = 1 } END { exit !found }' \
  "$work/replayed.events" || fail "the keys did not count after the recording ended: $(tail -4 "$work/replayed.events")"

# ---- A game killed while it records -------------------------------------------------------------
(cd "$record_dir" && exec env SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_SCRIPT="$work/play.keys" \
   ./mimi --record "$work/killed.rec" >"$work/killed.out" 2>"$work/killed.err") &
pid=$!
MIMI_PIDS+=("$pid")
for _ in $(seq 600); do
  # Written as it goes: the first game's keys are in the file while the game still runs.
  grep -qx '280 Button2' "$work/killed.rec" 2>/dev/null && break
  sleep 0.1
done
grep -qx '280 Button2' "$work/killed.rec" || fail "the recording was not written while the game ran: $(tail -3 "$work/killed.rec")"
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
(cd "$build" && ./mimi-trace --input "$work/killed.rec" --events "$work/killed.events" >/dev/null 2>"$work/killed-trace.err") ||
  fail "the killed game's recording cannot be replayed: $(head -5 "$work/killed-trace.err")"
grep -q 'has no end line' "$work/killed-trace.err" || fail "mimi-trace did not say the recording has no end: $(cat "$work/killed-trace.err")"
grep -q -- '-> GamePlay' "$work/killed.events" || fail "the killed game's recording replays no game: $(cat "$work/killed.events")"

echo "e2e_replay: the recorded game, its trace and its replay in the window agree"
