#!/usr/bin/env bash
# Recordings without a window: a headless run written as a recording (mimi-trace --record) traces the
# same again from the recording alone; the command line wins over what the recording brings; broken
# recordings are refused by mimi-trace and by the game (before any window opens) with a message that
# names the line, and never hang on a FIFO.
#   bash recordings.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
work=$(mimi_temp_dir recordings)
golden="$source_dir/tests/golden"
cd "$build"

# A game of the second character on the small screen, seed 3, 400 frames.
./mimi-trace --input "$golden/gameplay_sylphie_small.input" --ini "$golden/gameplay_sylphie_small.ini" --seed 3 \
  --frames 400 --record "$work/good.rec" >"$work/direct.trace"
grep -qx 'seed 3' "$work/good.rec" || fail "the recording does not keep the seed: $(head -5 "$work/good.rec")"
grep -qx 'setting Window SmallWindow 1' "$work/good.rec" || fail "the recording does not keep the small screen"
[ "$(tail -n1 "$work/good.rec")" = "end 400" ] || fail "the recording does not end with 'end 400': $(tail -n1 "$work/good.rec")"
./mimi-trace --input "$work/good.rec" >"$work/replayed.trace"
cmp -s "$work/direct.trace" "$work/replayed.trace" ||
  fail "the recording alone traces differently: $(diff "$work/direct.trace" "$work/replayed.trace" | head -20)"

# The command line wins: frames, seed, settings.
./mimi-trace --input "$work/good.rec" --frames 100 >"$work/short.trace"
[ "$(grep -c '^frame ' "$work/short.trace")" -eq 100 ] || fail "--frames 100 did not win over the recording's end"
./mimi-trace --input "$work/good.rec" --seed 4 >"$work/seed4.trace"
cmp -s "$work/direct.trace" "$work/seed4.trace" && fail "--seed 4 did not win over the recording's seed"
grep -q '^GetRandom' "$work/seed4.trace" || fail "the run draws no random numbers: the seed test proves nothing"
: >"$work/empty.ini"
./mimi-trace --input "$work/good.rec" --ini "$work/empty.ini" --frames 1 | grep -qx 'SetScreenMode 800 600 32 60' ||
  fail "--ini did not win over the recording's settings"

# Broken recordings, made from the good one.
size=$(stat -c %s "$work/good.rec")
head -c $((size - 3)) "$work/good.rec" >"$work/cut.rec"
# two lines of buttons swapped
awk '/^80 Button1$/ { held = $0; next } { print } /^90 Button2$/ { print held }' "$work/good.rec" >"$work/reordered.rec"
sed 's/^90 Button2$/90 Button2 Jump/' "$work/good.rec" >"$work/unknown.rec"
sed '1s/.*/mimi-recording 2/' "$work/good.rec" >"$work/format2.rec"
sed '/^seed /d' "$work/good.rec" >"$work/noseed.rec"
truncate -s $((64 * 1024 * 1024 + 1)) "$work/huge.rec"
mkfifo "$work/fifo.rec"
cp "$golden/gameplay_sylphie_small.input" "$work/plain.rec"
line_of() { grep -n -x "$1" "$work/$2" | cut -d: -f1; }
lines=$(wc -l <"$work/good.rec")

cases=(
  "cut.rec|line $lines: the recording is cut off in the middle of this line"
  "reordered.rec|line $(line_of '80 Button1' reordered.rec): frame 80 does not follow frame 90"
  "unknown.rec|line $(line_of '90 Button2 Jump' unknown.rec): unknown button \"Jump\""
  "format2.rec|line 1: this is a recording of format 2; this build reads format 1 only"
  "noseed.rec|the header ends here without the seed"
  "huge.rec|is too large"
  "fifo.rec|is not a regular file"
  "plain.rec|is not a recording"
)
for case in "${cases[@]}"; do
  file=${case%%|*} expected=${case#*|}
  for program in mimi-trace mimi; do
    args=(--input "$work/$file")
    [ "$program" = mimi ] && args=(--replay "$work/$file")
    # mimi-trace takes plain input scripts, of course.
    [ "$program" = mimi-trace ] && [ "$file" = plain.rec ] && continue
    status=0
    # No display at all: a refusal must come before any window is tried.
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 20 "./$program" "${args[@]}" \
      >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "$program $file: exit status $status, expected 2; stderr: $(cat "$work/err")"
    grep -qF -- "$expected" "$work/err" || fail "$program $file: \"$(cat "$work/err")\" does not say \"$expected\""
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$program $file: more than one line on stderr: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "$program $file: wrote to standard output: $(head -3 "$work/out")"
  done
done
echo "recordings: a recording traces as its run did; the command line wins; broken ones are refused"
