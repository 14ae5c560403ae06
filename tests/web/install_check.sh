#!/usr/bin/env bash
# cmake --install of the web build puts the whole static site in share/mimi/web: the page, the program,
# the favicon, the font's licence and every file files.json lists.
#   bash install_check.sh WEB_BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
site=$prefix/share/mimi/web
fail() { echo "FAIL: $*"; exit 1; }
for file in index.html files.js page.js page.css mimi.js mimi.wasm favicon.svg glyphs-font-license.txt files.json; do
  [ -s "$site/$file" ] || fail "$file is not installed in $site"
done
listed=0
while read -r path; do
  [ -s "$site/$path.gz" ] || fail "$path.gz, listed in files.json, is not installed"
  listed=$((listed + 1))
done < <(grep -o '"[^"]*/[^"]*"' "$site/files.json" | tr -d '"')
# 22 pictures, 9 sounds and the glyph sheet with its index.
[ "$listed" -eq 33 ] || fail "files.json lists $listed files, not 33"
echo "install: the site and its $listed files are in $site"
