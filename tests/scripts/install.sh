#!/usr/bin/env bash
# Packaging: cmake --install into a scratch prefix puts the game, the board server, its Resource folder,
# a desktop entry and an icon in place, and the installed game starts from the entry's Exec in its Path (dummy
# drivers; sdl_drive closes it after loading and the logo) and ends with status 0. Started from
# another folder it cannot find its pictures and says so.
#   bash install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
trap mimi_cleanup EXIT
work=$(mimi_temp_dir install)
prefix="$work/prefix with space"
mimi_is_sanitized "$build" && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

[ -x "$prefix/bin/mimi" ] || fail "bin/mimi is not installed"
"$prefix/bin/mimi-board" --version | grep -q '^mimi-board ' || fail "bin/mimi-board is not installed or does not run"
data="$prefix/share/mimi"
pictures=$(find "$data/Resource/image" -maxdepth 1 \( -name '*.bmp' -o -name '*.img' \) | wc -l)
[ "$pictures" -eq 22 ] || fail "expected 22 pictures in $data/Resource/image"
sounds=$(find "$data/Resource/sound" -maxdepth 1 \( -name '*.wav' -o -name '*.mid' \) | wc -l)
[ "$sounds" -eq 9 ] || fail "expected 9 sounds in $data/Resource/sound"
[ ! -e "$data/Resource/.stamp" ] || fail "the build's stamp file was installed"
entry="$prefix/share/applications/mimi.desktop"
[ -f "$entry" ] || fail "no desktop entry at $entry"
icon="$prefix/share/icons/hicolor/scalable/apps/mimi.svg"
grep -q '<svg' "$icon" 2>/dev/null || fail "no SVG icon at $icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop entry does not validate"
fi

field() { sed -n "s/^$1=//p" "$entry" | head -n1; }
[ "$(field Type)" = Application ] || fail "desktop entry Type is not Application"
[ "$(field Icon)" = mimi ] || fail "desktop entry Icon is not mimi"
exec_line=$(field Exec)
path=$(field Path)
[ "$exec_line" = "$prefix/bin/mimi" ] || fail "Exec is \"$exec_line\", expected the installed $prefix/bin/mimi"
[ "$path" = "$data" ] || fail "Path is \"$path\", expected $data"

# Started as a desktop would: in Path, with the command of Exec.
status=0
(cd "$path" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/libsdl_drive.so" \
   SDL_DRIVE_FRAMES=240 SDL_DRIVE_REPORT="$work/report" timeout 60 "$exec_line" >/dev/null 2>"$work/err") ||
  status=$?
[ "$status" -eq 0 ] || fail "the installed game ended with status $status: $(head -5 "$work/err")"
frames=$(sed -n 's/^frames //p' "$work/report")
[ "$frames" = 240 ] || fail "the installed game presented ${frames:-no} frames, expected 240"
echo "install: the installed game ran $frames frames from its desktop entry"

# From another folder the pictures are not found: the game must say which and fail.
status=0
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$exec_line" >/dev/null 2>"$work/err") ||
  status=$?
if [ "$status" -eq 0 ] || ! grep -q 'Resource/image' "$work/err"; then
  fail "started outside its data folder: status $status, stderr: $(head -3 "$work/err")"
fi
