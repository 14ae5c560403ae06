#!/usr/bin/env bash
# Sound end to end: the real game on SDL's disk audio driver (every sample it plays goes to a file)
# with the dummy video driver, keys pressed by the sdl_drive preload library. Three runs through the
# logo, the title and a game with swings and jumps: music only (Se=0), effects only (Bgm=0), both.
# Each recording must be neither silent nor clipped; with Bgm=0 the title (no effects yet) is silent.
# In the last run the window loses the focus for a second mid-game: the sound fades out and in
# over a few milliseconds, never stepping from its level to silence in one sample. A fourth run with
# no SoundFont to be found is silent apart from the effects, never louder, and says why once.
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
record() { # NAME INI_SOUND_SECTION [ENV...]
  local name=$1 sound=$2
  shift 2
  local dir
  dir=$(mimi_game_dir "$build" "$(printf '[Draw]\nHardware=0\n[Sound]\n%s' "$sound")")
  local status=0
  (cd "$dir" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" \
     LD_PRELOAD="$build/libsdl_drive.so" SDL_DRIVE_SCRIPT="$work/keys" SDL_DRIVE_FRAMES=700 "$@" \
     timeout 300 ./mimi >/dev/null 2>"$work/$name.err") || status=$?
  [ "$status" -eq 0 ] || fail "$name: status $status: $(head -5 "$work/$name.err")"
  [ -s "$work/$name.raw" ] || fail "$name: nothing was recorded"
}
# The pause: of the stretches of exact silence over 300 ms after the first two seconds, the one with
# the loudest sound on both sides (the game has silences of its own between pieces). The peak of the
# half millisecond just before it and of the 50 ms before that, then the same just after it and of the
# 50 ms after that, as fractions of full scale, and the stretch's length in ms.
pause_edges() { # FILE
  perl -e '
    local $/; open my $f, "<:raw", $ARGV[0] or die; my @s = unpack("s<*", <$f>);
    my $frames = int(@s / 2);
    sub peak { my ($from, $n) = @_; my $p = 0;
      for my $i ($from .. $from + $n - 1) { next if $i < 0 || $i >= $frames;
        for my $v ($s[2 * $i], $s[2 * $i + 1]) { $p = abs($v) if abs($v) > $p } } return $p / 32768 }
    my @best = (0, 0, 0, 0, 0); my $bestScore = -1; my $run = 0;
    for my $i (88200 .. $frames) {
      if ($i < $frames && $s[2 * $i] == 0 && $s[2 * $i + 1] == 0) { $run++; next }
      if ($run >= 13230 && $i < $frames) {
        my ($start, $end) = ($i - $run, $i);
        my @edges = (peak($start - 22, 22), peak($start - 2227, 2205), peak($end, 22), peak($end + 22, 2205),
                     $run * 1000 / 44100);
        my $score = $edges[1] < $edges[3] ? $edges[1] : $edges[3];
        if ($score > $bestScore) { $bestScore = $score; @best = @edges }
      }
      $run = 0;
    }
    printf "%.4f %.4f %.4f %.4f %d\n", @best;
  ' "$1"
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

record both '' SDL_DRIVE_FOCUS=400:1000
read -r rms peak < <(levels "$work/both.raw")
audible both "music and effects together" "$rms" "$peak"
read -r before_edge before after_edge after pause_ms < <(pause_edges "$work/both.raw")
echo "e2e_sound: pause of $pause_ms ms: last 0.5 ms before it peaks at $before_edge (50 ms before: $before)," \
  "first 0.5 ms after at $after_edge (50 ms after: $after)"
[ "$pause_ms" -ge 300 ] || fail "pause: no stretch of silence while the focus was away for a second ($pause_ms ms)"
# The music plays around the pause; within half a millisecond of the silence it must be well below
# its level (a linear fade of 6 ms leaves under a tenth there).
awk -v e="$before_edge" -v l="$before" 'BEGIN { exit !(l > 0.02 && e < 0.25 * l) }' ||
  fail "pause: the sound stops in a step ($before_edge just before the silence, $before before that)"
awk -v e="$after_edge" -v l="$after" 'BEGIN { exit !(l > 0.02 && e < 0.25 * l) }' ||
  fail "resume: the sound starts in a step ($after_edge just after the silence, $after after that)"

# No SoundFont: the effects sound, the music does not (never SDL_mixer's louder player), said once.
record nofont '' SDL_SOUNDFONTS=/nonexistent/none.sf2
read -r rms peak < <(levels "$work/nofont.raw" 0 3.5)
awk -v p="$peak" 'BEGIN { exit !(p < 0.001) }' || fail "nofont: the title has music without a SoundFont (peak $peak)"
read -r rms peak < <(levels "$work/nofont.raw")
audible nofont "the effects without a SoundFont" "$rms" "$peak"
said=$(grep -c 'no SoundFont could be loaded (/nonexistent/none.sf2)' "$work/nofont.err" || true)
[ "$said" -eq 1 ] || fail "nofont: the missing SoundFont was said $said times: $(cat "$work/nofont.err")"
