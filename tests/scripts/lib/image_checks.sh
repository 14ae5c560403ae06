# shellcheck shell=bash
# Screenshot checks with ImageMagick (sourced). Resource pictures are read through mimi_picture, which
# unscrambles a .img (every byte complemented) into a plain BMP first.

# mimi_picture RESOURCE_DIR NAME OUT: the picture NAME as a PNG, whichever of NAME.bmp/NAME.img exists.
mimi_picture() {
  local res=$1 name=$2 out=$3
  if [ -f "$res/image/$name.bmp" ]; then
    convert "$res/image/$name.bmp" "$out"
  else
    perl -0777 -pe '$_ = ~$_; substr($_, 0, 2) = "BM"' "$res/image/$name.img" >"$out.bmp"
    convert "$out.bmp" "$out"
    rm -f "$out.bmp"
  fi
}

# Regions are cut out as the pictures are read (FILE[GEOMETRY]): one process a comparison, which
# counts on a loaded machine.

# rmse A B [GEOMETRY]: root mean square difference of two pictures (0..1), optionally of one region.
rmse() {
  local a=$1 b=$2
  if [ -n "${3-}" ]; then
    a="$1[$3]"
    b="$2[$3]"
  fi
  compare -metric RMSE "$a" "$b" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true
}

# changed A B GEOMETRY: how many pixels of the region differ by more than 10%.
changed() {
  compare -metric AE -fuzz 10% "$1[$3]" "$2[$3]" null: 2>&1 | sed 's/ .*//' || true
}

# mean_rgb IMAGE GEOMETRY: "R G B" averages of the region, 0..255.
mean_rgb() {
  convert "$1" -crop "$2" +repage -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}

# less_than X Y: X < Y for decimal numbers.
less_than() { awk -v x="$1" -v y="$2" 'BEGIN { exit !(x < y) }'; }
