#!/usr/bin/env bash
# cmake --install of the web build puts the whole static site in share/mimi/web: the page, the program,
# the favicon and icons, the manifest and service worker, the font's licence and every file files.json
# names.
#   bash install_check.sh WEB_BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
site=$prefix/share/mimi/web
fail() { echo "FAIL: $*"; exit 1; }
for file in index.html scripts.js.gz mimi.js.gz mimi.wasm.gz favicon.svg \
  glyphs-font-license.txt files.json sw.js manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png \
  apple-touch-icon.png; do
  [ -s "$site/$file" ] || fail "$file is not installed in $site"
done
# Every file the page fetches: the game's files (gzipped) and the music.
mapfile -t wanted < <(node -e '
  const files = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const path of files.resources) console.log(path + ".gz");
  for (const name in files.music) console.log(files.music[name].url + "\n" + files.music[name].fallback.url);' \
  "$site/files.json")
for path in "${wanted[@]}"; do
  [ -s "$site/$path" ] || fail "$path, named in files.json, is not installed"
done
listed=${#wanted[@]}
# 22 pictures, 9 sounds, the glyph sheet with its index, and three pieces of music in two encodings.
[ "$listed" -eq 39 ] || fail "files.json names $listed files, not 39"
echo "install: the site and its $listed files are in $site"
