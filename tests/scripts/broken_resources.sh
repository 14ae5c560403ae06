#!/usr/bin/env bash
# Every resource file broken in turn: missing, empty, cut in half, random bytes, and for pictures a
# header that declares an enormous picture. Each time the program must end by itself with a nonzero
# status and a message on stderr naming the file: no crash, no hang, no sanitizer report, and memory
# bounded by ulimit -v. Runs mimi-trace for every case and the real game (dummy drivers) for a few.
#   bash broken_resources.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT

work=$(mimi_temp_dir broken)
cp -r "$build/Resource" "$work/pristine"
rm -f "$work/pristine/.stamp"
images=()
for f in "$work"/pristine/image/*; do images+=("image/$(basename "$f")"); done
sounds=()
for f in "$work"/pristine/sound/*; do sounds+=("sound/$(basename "$f")"); done
[ ${#images[@]} -eq 22 ] || fail "expected 22 pictures in Resource/image, found ${#images[@]}"
[ ${#sounds[@]} -eq 9 ] || fail "expected 9 sounds in Resource/sound, found ${#sounds[@]}"

sanitized=0
mimi_is_sanitized "$build" && sanitized=1
# Address space: plenty for the game, far too little for a decoder that believes a lying header.
# The sanitizers reserve terabytes of address space up front, so there the bound is ASan's own limit.
if [ $sanitized = 1 ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:abort_on_error=1:max_allocation_size_mb=256:allocator_may_return_null=1"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
  memory_limit=unlimited
  game_memory_limit=unlimited
else
  memory_limit=$((512 * 1024))
  # The real game maps more: audio threads, the SoundFont, fonts.
  game_memory_limit=$((1536 * 1024))
fi

# Breaks FILE in the run folder the way CASE says.
breakage() {
  local file=$1 how=$2 size
  size=$(stat -c %s "$file")
  case $how in
    missing) rm "$file" ;;
    empty) : >"$file" ;;
    half) truncate -s $((size / 2)) "$file" ;;
    random) head -c "$size" /dev/urandom >"$file" ;;
    enormous)
      # A BMP header claiming 60000x60000 pixels at 32 bits, then the rest of the file; a scrambled
      # .img holds it complemented.
      {
        printf 'BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00'
        printf '\x60\xea\x00\x00\x60\xea\x00\x00\x01\x00\x20\x00\x00\x00\x00\x00'
        printf '\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
        tail -c +55 "$file"
      } >"$file.new"
      if [[ $file == *.img ]]; then
        perl -0777 -pe '$_ = ~$_' "$file.new" >"$file"
        rm "$file.new"
      else
        mv "$file.new" "$file"
      fi
      ;;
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

cases=0
check_run() { # WHAT STATUS STDERR_FILE NAME
  local what=$1 status=$2 err=$3 name=$4
  cases=$((cases + 1))
  [ "$status" -ne 124 ] || fail "$what: still running after 60 s (hang)"
  [ "$status" -lt 128 ] || fail "$what: killed by signal $((status - 128)); stderr: $(tail -20 "$err")"
  [ "$status" -ne 0 ] || fail "$what: exit status 0 although the file is broken"
  if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$err"; then
    fail "$what: sanitizer report: $(head -30 "$err")"
  fi
  grep -qF "$name" "$err" || fail "$what: stderr does not name $name: $(head -5 "$err")"
}

for rel in "${images[@]}" "${sounds[@]}"; do
  hows="missing empty half random"
  [[ $rel == image/* ]] && hows="$hows enormous"
  for how in $hows; do
    run="$work/run"
    rm -rf "$run"
    mkdir -p "$run"
    cp -r "$work/pristine" "$run/Resource"
    breakage "$run/Resource/$rel" "$how"
    status=0
    (cd "$run" && ulimit -v "$memory_limit" && timeout 60 "$build/mimi-trace" --frames 40 >/dev/null 2>"$run/stderr") ||
      status=$?
    check_run "mimi-trace, $rel $how" "$status" "$run/stderr" "$(expected_name "$rel")"
  done
done

# The real game on the dummy drivers: the first picture and the first sound, cut in half and random.
for rel in "${images[0]}" "${sounds[0]}"; do
  for how in half enormous random; do
    [[ $how == enormous && $rel != image/* ]] && continue
    run="$work/real"
    rm -rf "$run"
    mkdir -p "$run"
    cp "$build/mimi" "$run/mimi"
    cp -r "$work/pristine" "$run/Resource"
    breakage "$run/Resource/$rel" "$how"
    status=0
    (cd "$run" && ulimit -v "$game_memory_limit" &&
      SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 ./mimi >/dev/null 2>"$run/stderr") || status=$?
    check_run "mimi, $rel $how" "$status" "$run/stderr" "$(expected_name "$rel")"
  done
done

echo "broken_resources: $cases broken runs, each ended with a nonzero status and a message naming the file"
