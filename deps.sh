# shellcheck shell=bash
# Debian packages the game, its tools and its tests need; sourced by ./run and ./test.
# shellcheck disable=SC2034 # both lists are read by the scripts that source this file
MIMI_BUILD_PACKAGES="cmake g++ make pkg-config libsdl2-dev libx11-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho timgm6mb-soundfont libfluidsynth-dev libinih-dev
  libcairo2-dev libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev"
# The board's tests start a PostgreSQL server of their own; its benchmark loads it with wrk. The web
# assets' tests in the plain build check the music the browser gets, encoded with opusenc and ffmpeg.
# shellcheck disable=SC2034
MIMI_TEST_PACKAGES="libgtest-dev libbenchmark-dev xvfb xauth xdotool evilwm imagemagick x11-utils sox clang opus-tools
  ffmpeg clang-format shellcheck time postgresql wrk"
# The web build: the compiler, Node (the traces under Node, the browser tests, the local server), the
# browsers its tests drive (WebKit's under Xvfb, Firefox's and WebKit's sound through a PulseAudio null
# sink), the Opus encoder of the page's music and ffmpeg for its second encoding (AAC).
# shellcheck disable=SC2034
MIMI_WEB_PACKAGES="emscripten nodejs chromium firefox-esr webkit2gtk-driver xvfb pulseaudio opus-tools ffmpeg"

# Installs whatever of the named packages is missing (apt, as root or through sudo).
mimi_install_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo="sudo"
  fi
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

# The web build's packages; npm too, unless Node came with its own.
mimi_install_web_packages() {
  # shellcheck disable=SC2086
  mimi_install_packages $MIMI_WEB_PACKAGES || return 1
  command -v npm >/dev/null || mimi_install_packages npm
}
