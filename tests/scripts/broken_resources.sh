#!/usr/bin/env bash
# Every resource file broken in turn, on both backends (mimi-trace, and the real game on the dummy
# drivers): missing, empty, cut in half, random bytes, for pictures a header that declares an enormous
# picture, and the hostile cases: a FIFO with no writer, a link to /dev/zero, a folder, a 4 GB sparse
# file. Each time the program must end by itself with a nonzero status and a message on stderr naming
# the file: no crash, no hang, no sanitizer report, at most 2 s of processor time and 200 MB of peak
# memory. The settings file and mimi-trace's input script get the hostile cases too: a broken
# Mimi.ini or --ini gives the defaults and one line on stderr naming it, a broken input script an
# error naming it.
#   bash broken_resources.sh BUILD_DIR SOURCE_DIR      (BROKEN_JOBS: runs at a time, default 2 x cores)
# Processor time stands in for the wall clock, which on a loaded machine says more about the other
# processes than about this one; a run that waits (on a FIFO, say) is caught by the 60 s timeout. The
# sanitizer pass runs the hostile resource cases for one file of each kind (a .bmp, an .img, a .wav,
# a .mid), without the time and memory bounds, which its instrumentation would distort.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
command -v /usr/bin/time >/dev/null || fail "GNU time is not installed (deps.sh lists time)"

work=$(mimi_temp_dir broken)
cp -r "$build/Resource" "$work/pristine"
rm -f "$work/pristine/.stamp"
images=()
for f in "$work"/pristine/image/*; do images+=("image/$(basename "$f")"); done
sounds=()
for f in "$work"/pristine/sound/*; do sounds+=("sound/$(basename "$f")"); done
[ ${#images[@]} -eq 22 ] || fail "expected 22 pictures in Resource/image, found ${#images[@]}"
[ ${#sounds[@]} -eq 9 ] || fail "expected 9 sounds in Resource/sound, found ${#sounds[@]}"
# The programs sit in a folder of their own, so no Mimi.ini is beside them unless a case puts one.
mkdir "$work/bin"
cp "$build/mimi" "$build/mimi-trace" "$work/bin/"

sanitized=0
mimi_is_sanitized "$build" && sanitized=1
max_cpu_ms=2000
max_peak_kb=$((200 * 1024))
hang_seconds=60
# Address space as a backstop, so a fault cannot take the machine's memory before the check sees it.
# The sanitizers reserve terabytes of address space up front, so there the bound is ASan's own limit.
if [ $sanitized = 1 ]; then
  mimi_sanitizer_env
  export ASAN_OPTIONS="$ASAN_OPTIONS:max_allocation_size_mb=256:allocator_may_return_null=1"
  trace_memory_limit=unlimited
  game_memory_limit=unlimited
else
  trace_memory_limit=$((512 * 1024))
  # The real game maps more: audio threads, the SoundFont, fonts.
  game_memory_limit=$((1536 * 1024))
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Puts a broken copy of ORIGINAL at FILE, the way HOW says (FILE is replaced, never written through,
# since the case folders share the pristine files by hard links).
breakage() {
  local original=$1 file=$2 how=$3 size
  size=$(stat -c %s "$original")
  rm -f "$file"
  case $how in
    missing) ;;
    empty) : >"$file" ;;
    half) head -c $((size / 2)) "$original" >"$file" ;;
    random) head -c "$size" /dev/urandom >"$file" ;;
    enormous)
      # A BMP header claiming 60000x60000 pixels at 32 bits, then the rest of the file; a scrambled
      # .img holds it complemented.
      {
        printf 'BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00'
        printf '\x60\xea\x00\x00\x60\xea\x00\x00\x01\x00\x20\x00\x00\x00\x00\x00'
        printf '\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
        tail -c +55 "$original"
      } >"$file.new"
      if [[ $file == *.img ]]; then
        perl -0777 -pe '$_ = ~$_' "$file.new" >"$file"
        rm "$file.new"
      else
        mv "$file.new" "$file"
      fi
      ;;
    fifo) mkfifo "$file" ;;
    zero) ln -s /dev/zero "$file" ;;
    folder) mkdir "$file" ;;
    sparse) truncate -s 4G "$file" ;;
    *) fail "unknown breakage $how" ;;
  esac
}

# The message must name the broken file: a picture by its name, a sound by its file name.
expected_name() {
  local rel=$1 base
  base=$(basename "$rel")
  case $rel in
    image/*) echo "\"${base%.*}\"" ;;
    *) echo "Resource/sound/$base" ;;
  esac
}

# A folder for one case: the pristine Resource/ by hard links, and what the case expects.
#   new_case ID EXPECT NAME [LINES]   EXPECT: fail (nonzero status) or pass (status 0); NAME: text that
#   stderr must hold; LINES: how many stderr lines may hold it (default: any number from one)
new_case() {
  local dir="$work/cases/$1"
  mkdir -p "$dir"
  cp -al "$work/pristine" "$dir/Resource"
  printf '%s\n%s\n%s\n' "$2" "$3" "${4-}" >"$dir/expect"
  echo "$dir"
}

# Runs COMMAND... in the case folder, in the background (at most BROKEN_JOBS at a time), recording its
# status, stderr, processor time and peak memory.
jobs_max=${BROKEN_JOBS:-$(($(nproc) * 2))}
run_case() { # DIR MEMORY_LIMIT COMMAND...
  local dir=$1 limit=$2
  shift 2
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do
    wait -n || true
  done
  (
    cd "$dir"
    ulimit -v "$limit"
    status=0
    /usr/bin/time -o "$dir/time" -f '%e %U %S %M' timeout -k 5 "$hang_seconds" "$@" \
      >/dev/null 2>"$dir/stderr" <"${CASE_INPUT:-/dev/null}" || status=$?
    echo "$status" >"$dir/status"
  ) &
}

hostile="fifo zero folder sparse"
# The resources that get the hostile cases in this pass: all of them, or one of each kind.
if [ $sanitized = 1 ]; then
  hostile_resources=()
  for pattern in 'image/*.bmp' 'image/*.img' 'sound/*.wav' 'sound/*.mid'; do
    for rel in "${images[@]}" "${sounds[@]}"; do
      # shellcheck disable=SC2053  # the pattern is meant to match
      if [[ $rel == $pattern ]]; then
        hostile_resources+=("$rel")
        break
      fi
    done
  done
else
  hostile_resources=("${images[@]}" "${sounds[@]}")
fi
is_hostile_resource() {
  local r
  for r in "${hostile_resources[@]}"; do [ "$r" = "$1" ] && return 0; done
  return 1
}

for rel in "${images[@]}" "${sounds[@]}"; do
  hows="missing empty half random"
  [[ $rel == image/* ]] && hows="$hows enormous"
  is_hostile_resource "$rel" && hows="$hows $hostile"
  for how in $hows; do
    id="trace-${rel//\//-}-$how"
    dir=$(new_case "$id" fail "$(expected_name "$rel")")
    breakage "$work/pristine/$rel" "$dir/Resource/$rel" "$how"
    run_case "$dir" "$trace_memory_limit" "$work/bin/mimi-trace" --frames 40
  done
done

# The real game: every hostile case, and for the first picture and the first sound the old cases.
for rel in "${images[@]}" "${sounds[@]}"; do
  hows=""
  [ "$rel" = "${images[0]}" ] && hows="half enormous random"
  [ "$rel" = "${sounds[0]}" ] && hows="half random"
  is_hostile_resource "$rel" && hows="$hows $hostile"
  for how in $hows; do
    id="game-${rel//\//-}-$how"
    dir=$(new_case "$id" fail "$(expected_name "$rel")")
    breakage "$work/pristine/$rel" "$dir/Resource/$rel" "$how"
    run_case "$dir" "$game_memory_limit" "$work/bin/mimi"
  done
done

# The settings file: the defaults, one line naming it. mimi-trace is told where it is; the real game
# finds Mimi.ini beside itself and is closed after 40 frames (loading takes about 30).
for how in $hostile; do
  dir=$(new_case "trace-ini-$how" pass "settings file $work/cases/trace-ini-$how/odd.ini" 1)
  printf '[Sound]\nBgm=0\n' >"$dir/settings"
  breakage "$dir/settings" "$dir/odd.ini" "$how"
  run_case "$dir" "$trace_memory_limit" "$work/bin/mimi-trace" --frames 5 --ini "$dir/odd.ini"

  dir=$(new_case "game-ini-$how" pass "settings file $work/cases/game-ini-$how/Mimi.ini" 1)
  ln "$work/bin/mimi" "$dir/mimi"
  printf '[Sound]\nBgm=0\n' >"$dir/settings"
  breakage "$dir/settings" "$dir/Mimi.ini" "$how"
  run_case "$dir" "$game_memory_limit" env LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_FRAMES=40 "$dir/mimi"
done

# mimi-trace's input script: named, it must be a regular file; on standard input it is read to its
# end, but never past its limit.
for how in $hostile; do
  dir=$(new_case "trace-input-$how" fail "$work/cases/trace-input-$how/keys")
  printf '0 Button1\n' >"$dir/keys.txt"
  breakage "$dir/keys.txt" "$dir/keys" "$how"
  run_case "$dir" "$trace_memory_limit" "$work/bin/mimi-trace" --frames 5 --input "$dir/keys"
done
dir=$(new_case "trace-input-endless" fail "standard input is too large")
CASE_INPUT=/dev/zero run_case "$dir" "$trace_memory_limit" "$work/bin/mimi-trace" --frames 5 --input -
wait

# Every case checked, and the worst time and memory of each kind noted.
failures=0
declare -A worst
for dir in "$work"/cases/*; do
  id=$(basename "$dir")
  { read -r expect; read -r name; read -r lines; } <"$dir/expect"
  status=$(cat "$dir/status")
  read -r wall user sys peak_kb < <(tail -n1 "$dir/time")
  cpu_ms=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
  problem=""
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    problem="still running after $hang_seconds s (hang)"
  elif [ "$status" -ge 128 ]; then
    problem="killed by signal $((status - 128))"
  elif [ "$expect" = fail ] && [ "$status" -eq 0 ]; then
    problem="exit status 0 although the file is broken"
  elif [ "$expect" = pass ] && [ "$status" -ne 0 ]; then
    problem="exit status $status"
  elif grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$dir/stderr"; then
    problem="sanitizer report"
  elif ! grep -qF "$name" "$dir/stderr"; then
    problem="stderr does not name $name"
  elif [ -n "$lines" ] && [ "$(grep -cF "$name" "$dir/stderr")" -ne "$lines" ]; then
    problem="stderr names $name $(grep -cF "$name" "$dir/stderr") times, not $lines"
  elif [ $sanitized = 0 ] && [ "$cpu_ms" -gt "$max_cpu_ms" ]; then
    problem="took $cpu_ms ms of processor time"
  elif [ $sanitized = 0 ] && [ "$peak_kb" -gt "$max_peak_kb" ]; then
    problem="peak memory $((peak_kb / 1024)) MB"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $id: $problem; stderr:" >&2
    head -20 "$dir/stderr" >&2
    failures=$((failures + 1))
  fi
  # Kind: the program, what was broken and how (trace-image-moon.bmp-fifo: trace image fifo).
  what=${id#*-}
  kind="${id%%-*} ${what%%-*} ${id##*-}"
  read -r w_wall w_cpu w_peak <<<"${worst[$kind]:-0 0 0}"
  worst[$kind]=$(awk -v a="$w_wall" -v b="$wall" -v c="$w_cpu" -v d="$cpu_ms" -v e="$w_peak" -v f="$peak_kb" \
    'BEGIN { print (b > a ? b : a), (d > c ? d : c), (f > e ? f : e) }')
done
total=$(find "$work/cases" -mindepth 1 -maxdepth 1 | wc -l)
echo "broken_resources: $total broken runs; the worst of each kind (wall s, processor ms, peak MB):"
for kind in "${!worst[@]}"; do
  read -r w_wall w_cpu w_peak <<<"${worst[$kind]}"
  printf '  %-24s %6.2f s %6d ms %5d MB\n' "$kind" "$w_wall" "$w_cpu" $((w_peak / 1024))
done | sort
[ "$failures" -eq 0 ] || fail "$failures of $total broken runs went wrong"
