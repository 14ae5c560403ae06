#!/usr/bin/env bash
# cmake --install of the web build puts the whole static site in share/mimi/web: the page, the program,
# the favicon, the font's licence and every file files.json names.
#   bash install_check.sh WEB_BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
site=$prefix/share/mimi/web
fail() { echo "FAIL: $*"; exit 1; }
for file in index.html files.js layout.js touch.js page.js page.css mimi.js mimi.wasm favicon.svg glyphs-font-license.txt files.json; do
  [ -s "$site/$file" ] || fail "$file is not installed in $site"
done
# Every file the page fetches: the game's files (gzipped) and the music.
mapfile -t wanted < <(node -e '
  const files = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  for (const path of files.resources) console.log(path + ".gz");
  for (const name in files.music) console.log(files.music[name].url);' "$site/files.json")
for path in "${wanted[@]}"; do
  [ -s "$site/$path" ] || fail "$path, named in files.json, is not installed"
done
listed=${#wanted[@]}
# 22 pictures, 9 sounds, the glyph sheet with its index, and three pieces of music.
[ "$listed" -eq 36 ] || fail "files.json names $listed files, not 36"
echo "install: the site and its $listed files are in $site"
