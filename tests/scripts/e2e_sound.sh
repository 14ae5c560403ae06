#!/usr/bin/env bash
# Sound end to end: the real game on SDL's disk audio driver (every sample it plays goes to a file)
# with the dummy video driver, keys pressed by the sdl_drive preload library. Three runs through the
# logo, the title and a game with swings and jumps: music only (Se=0), effects only (Bgm=0), both.
# Each recording must be neither silent nor clipped; with Bgm=0 the title (no effects yet) is silent.
#   bash e2e_sound.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
command -v sox >/dev/null || fail "sox is not installed"
[ -f "$build/libsdl_drive.so" ] || fail "libsdl_drive.so is missing from $build"
work=$(mimi_temp_dir sound)

# Logo skipped at frame 40, title for 3 s, game with character 0 from frame 220: swings (X), jumps (Z)
# and runs; the window is closed at frame 700.
cat >"$work/keys" <<'EOF'
40 Z
46
220 Z
226
300 X
306
330 Right
360 Z
366
380 X
386
420 Left X
426 Left
460
480 X
486
520 Z
526
540 X
546
600 X
606
EOF

# Samples as SDL2_mixer opens the device: 44.1 kHz, 16-bit signed, stereo.
raw=(-t raw -r 44100 -e signed-integer -b 16 -c 2)
# "RMS PEAK" of the recording, optionally of one stretch (START DURATION in seconds), as fractions of full scale.
levels() { # FILE [START DURATION]
  local trim=()
  [ $# -ge 3 ] && trim=(trim "$2" "$3")
  sox "${raw[@]}" "$1" -n "${trim[@]}" stat 2>&1 |
    awk '/^RMS +amplitude/ { rms = $3 } /^Maximum amplitude/ { max = $3 } /^Minimum amplitude/ { min = -$3 }
         END { print rms, (max > min ? max : min) }'
}
record() { # NAME INI_SOUND_SECTION
  local dir
  dir=$(mimi_game_dir "$build" "$(printf '[Draw]\nHardware=0\n[Sound]\n%s' "$2")")
  local status=0
  (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$1.raw" \
     LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_SCRIPT="$work/keys" SDL_DRIVE_FRAMES=700 \
     timeout 300 ./mimi >/dev/null 2>"$work/$1.err") || status=$?
  [ "$status" -eq 0 ] || fail "$1: status $status: $(head -5 "$work/$1.err")"
  [ -s "$work/$1.raw" ] || fail "$1: nothing was recorded"
}
audible() { # NAME WHAT RMS PEAK
  awk -v r="$3" 'BEGIN { exit !(r > 0.01) }' || fail "$1: $2 is silent (RMS $3 of full scale)"
  awk -v p="$4" 'BEGIN { exit !(p < 0.99) }' || fail "$1: $2 is clipped (peak $4 of full scale)"
  echo "e2e_sound: $1: $2: RMS $3, peak $4 of full scale"
}

record music 'Se=0'
read -r rms peak < <(levels "$work/music.raw")
audible music "the title's and the game's music" "$rms" "$peak"

record effects 'Bgm=0'
# The first second and a half: loading and logo, no effect has played yet and music is off.
read -r rms peak < <(levels "$work/effects.raw" 0 1.5)
awk -v p="$peak" 'BEGIN { exit !(p < 0.001) }' || fail "effects: sound before any effect with Bgm=0 (peak $peak)"
read -r rms peak < <(levels "$work/effects.raw")
audible effects "the effects (bell, swings, key clicks)" "$rms" "$peak"

record both ''
read -r rms peak < <(levels "$work/both.raw")
audible both "music and effects together" "$rms" "$peak"
