#!/usr/bin/env bash
# Packaging: cmake --install into a scratch prefix puts the game, the board server, its Resource
# folder, a desktop entry and an icon in place, and the installed game starts from the entry's Exec
# (dummy drivers; sdl_drive closes it after loading and the logo) and ends with status 0. Then, as a user who cannot write to
# the prefix (nobody, when run as root) and from folders that are not the game's: it finds its data
# from where it is installed, reads Mimi.ini beside itself and the user's own over it, writes mimi.log
# and a relative --record in the current folder or, where that cannot be written, the log in the
# user's state folder and the recording not at all (said before the game starts); a game that could
# not start leaves its recording without an end line.
#   bash install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
. "$source_dir/tests/scripts/lib/common.sh"
work=$(mimi_temp_dir install)
# Parts of the prefix are made read-only below; writable again before the folder is removed.
trap 'chmod -R u+w "$work" 2>/dev/null; mimi_cleanup' EXIT
prefix="$work/prefix with space"
mimi_is_sanitized "$build" && mimi_sanitizer_env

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
[ "$exec_line" = "$prefix/bin/mimi" ] || fail "Exec is \"$exec_line\", expected the installed $prefix/bin/mimi"
# No Path: the game is started in the user's home, where it may write.
[ -z "$(field Path)" ] || fail "the desktop entry starts the game in $(field Path); it should start in the home folder"

# The player: nobody when this runs as root (root writes anywhere), else this user with the prefix
# made read-only. Everything the player runs or reads is readable by all.
chmod 755 "$work"
cp "$build/libsdl_drive.so" "$work/"
player=()
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null; then
  player=(runuser -u nobody --)
fi
home="$work/home"
mkdir -p "$home/.config/mimi" "$home/play"
printf '[Sound]\nSeVolume=100\n[Debug]\nLog=1\n' >"$home/.config/mimi/Mimi.ini"
printf '[Sound]\nSeVolume=7\nBgmVolume=99\n[Debug]\nLog=0\n' >"$prefix/bin/Mimi.ini"
[ ${#player[@]} -gt 0 ] && chown -R nobody: "$home"
chmod -R a-w "$prefix"
chmod -R a+rX "$prefix"
"${player[@]}" test -w "$prefix/share/mimi" && fail "the player can write to the prefix; the test proves nothing"

play() { # FOLDER [ARGUMENTS...]: the installed game as the player, 240 frames; sets status
  local folder=$1
  shift
  status=0
  (cd "$folder" && "${player[@]}" env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
     XDG_STATE_HOME="$home/.local/state" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     LD_PRELOAD="$work/libsdl_drive.so" SDL_DRIVE_FRAMES=240 SDL_DRIVE_REPORT="$home/report" \
     ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS" UBSAN_OPTIONS="$UBSAN_OPTIONS" LSAN_OPTIONS="$LSAN_OPTIONS"} timeout 120 "$exec_line" "$@" >/dev/null 2>"$work/err") ||
    status=$?
}

# As the desktop starts it: in the home folder. The log goes there, and a relative recording too.
play "$home/play" --record bug.rec
[ "$status" -eq 0 ] || fail "from the home folder: status $status: $(head -5 "$work/err")"
[ "$(sed -n 's/^frames //p' "$home/report")" = 240 ] || fail "from the home folder: not 240 frames"
[ -f "$home/play/mimi.log" ] || fail "no mimi.log in the current folder: $(head -5 "$work/err")"
grep -q '^end 240$' "$home/play/bug.rec" || fail "the recording does not end with \"end 240\""
# The file beside the program gives BgmVolume; the user's file wins for SeVolume and Log.
grep -q "Data folder: $prefix/bin/../share/mimi/" "$home/play/mimi.log" || fail "the log names another data folder"
settings=$(grep 'Settings in effect:' "$home/play/mimi.log")
for want in SeVolume=100 BgmVolume=99 Log=1; do
  [[ " $settings " == *" $want "* ]] || fail "settings: expected $want from the two Mimi.ini files: $settings"
done
echo "install: from the home folder as ${player[*]:-this user}: 240 frames, mimi.log and bug.rec there"

# From a folder the player cannot write (the prefix itself): the log goes to the state folder, and a
# relative recording is refused before the window opens.
play "$prefix/share"
[ "$status" -eq 0 ] || fail "from $prefix/share: status $status: $(head -5 "$work/err")"
[ -f "$home/.local/state/mimi/mimi.log" ] || fail "no mimi.log in the state folder: $(head -5 "$work/err")"
play "$prefix/share" --record bug.rec
[ "$status" -eq 2 ] || fail "a recording where it cannot be written: status $status, expected 2"
grep -q 'cannot write bug.rec' "$work/err" || fail "the refused recording is not named: $(head -3 "$work/err")"
[ ! -e "$prefix/share/bug.rec" ] || fail "a recording was written into the prefix"

# A game that cannot start (a picture missing from a copy of the installation) writes no end line.
broken="$work/broken"
mkdir -p "$broken/bin" "$broken/share"
cp "$prefix/bin/mimi" "$broken/bin/"
cp -r "$prefix/share/mimi" "$broken/share/"
chmod -R u+w "$broken"
rm -f "$broken/share/mimi/Resource/image/title."*
chmod -R a+rX "$broken"
exec_line="$broken/bin/mimi" play "$home/play" --record failed.rec
[ "$status" -ne 0 ] || fail "the game without its title picture ended with status 0"
grep -q 'title' "$work/err" || fail "the missing picture is not named: $(head -3 "$work/err")"
[ -f "$home/play/failed.rec" ] || fail "no recording of the game that could not start"
grep -q '^end' "$home/play/failed.rec" && fail "a game that never started wrote an end line: $(tail -2 "$home/play/failed.rec")"
echo "install: the log and recordings go where the player can write; a failed start leaves no end line"
