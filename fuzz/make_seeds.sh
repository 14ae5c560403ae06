#!/usr/bin/env bash
# Writes starting inputs for the fuzz targets into OUT/{image,input_script,midi,sdl_load}
# (input_script: input scripts and recordings; the ini target starts from fuzz/corpus/ini).
#   bash fuzz/make_seeds.sh OUT [BUILD]      (BUILD: a build folder whose Resource/ sounds join the seeds)
# Image inputs start with one byte that picks the storage (0: NAME.bmp, 1: plain NAME.img,
# 2: scrambled NAME.img) plus 3 times the cell grid; the rest is a picture file, made here with
# ImageMagick in the forms BMP readers meet: 1, 4, 8, 16, 24 and 32 bits, RLE, and a PNG.
# sdl_load inputs start with one byte: the storage as above (or 3: a sound effect, 4: a MIDI piece)
# plus 5 times the cell grid.
set -euo pipefail
out=$1
mkdir -p "$out/image" "$out/input_script" "$out/midi" "$out/sdl_load"

printf '# comment\n0\n40 Button1\n41\n120 Right Button2\n' >"$out/input_script/plain"
printf '0 Up Down Left Right\r\n5 Z X C A S D Q W\r\n6 Escape # out\r\n2147483647\n' >"$out/input_script/all"
printf '10 Button1\n9\n' >"$out/input_script/backwards"
# A recording as the game writes it: the header, buttons, a mark of progress and the end.
{
  printf 'mimi-recording 1\ngame 1.0.0\nseed 4294967295\n'
  for setting in 'Window FullScreen 0' 'Window SmallWindow 1' 'Window GraphicDevice 0' 'Window DefaultPosition 1' \
                 'Window PositionX -20' 'Window PositionY 0' 'Draw Hardware 1' 'Draw FpsControl 2' 'Draw HalfDraw 1' \
                 'Sound Bgm 1' 'Sound Se 0' 'Sound SeVolume 255' 'Sound BgmVolume 0' 'Debug Log 0' 'Debug Invincibility 1'; do
    printf 'setting %s\n' "$setting"
  done
  printf '0\n40 Button1\n41\nreached 100\n130 Up Left\nend 200\n'
} >"$out/input_script/recording"

# Two tracks: tempo changes, running status, a note off by velocity 0, pitch bend, system exclusive.
printf 'MThd\0\0\0\6\0\1\0\2\0\140MTrk\0\0\0\30\0\377\121\3\7\241\40\201\100\377\121\3\3\320\220\0\260\7\144\201\100\377\57\0MTrk\0\0\0\33\0\300\5\0\220\74\144\140\74\0\140\200\76\100\140\340\0\100\0\360\2\1\367\0\377\57\0' >"$out/midi/two-tracks"
prefixed() { # BYTE FILE OUT_FILE
  printf '%b' "\\x$(printf %02x "$1")" >"$3"
  cat "$2" >>"$3"
}
prefixed 4 "$out/midi/two-tracks" "$out/sdl_load/two-tracks"
if [ -n "${2-}" ]; then
  for piece in "$2"/Resource/sound/*.mid; do
    [ -e "$piece" ] || continue
    cp "$piece" "$out/midi/"
    prefixed 4 "$piece" "$out/sdl_load/$(basename "$piece")"
  done
  for effect in "$2"/Resource/sound/*.wav; do
    [ -e "$effect" ] && prefixed 3 "$effect" "$out/sdl_load/$(basename "$effect")"
  done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 32x32 xc:magenta -fill '#3060c0' -draw 'circle 16,16 16,4' -fill white -draw 'point 3,3' "$work/base.png"
i=0
seed() { # FORM GRID FILE
  prefixed $(($1 + 3 * $2)) "$3" "$out/image/seed$i"
  prefixed $(($1 + 5 * $2)) "$3" "$out/sdl_load/picture$i"
  i=$((i + 1))
}
convert "$work/base.png" BMP3:"$work/24.bmp"
convert "$work/base.png" -type TrueColorAlpha BMP:"$work/32.bmp"
convert "$work/base.png" -colors 16 -type Palette BMP3:"$work/4.bmp"
convert "$work/base.png" -colors 200 -type Palette BMP3:"$work/8.bmp"
convert "$work/base.png" -colors 200 -type Palette -compress RLE BMP3:"$work/rle8.bmp"
convert "$work/base.png" -monochrome BMP3:"$work/1.bmp"
convert "$work/base.png" -define bmp:subtype=RGB565 BMP:"$work/16.bmp"
convert "$work/base.png" "$work/seed.png"
for f in 24 32 4 8 rle8 1 16; do
  seed 0 0 "$work/$f.bmp"   # NAME.bmp, one 32x32 cell
  seed 2 0 "$work/$f.bmp"   # scrambled NAME.img
done
seed 1 0 "$work/24.bmp"     # plain NAME.img
seed 0 0 "$work/seed.png"
seed 0 4 "$work/24.bmp"     # asks for 2x2 cells of 32x32: too small a picture
