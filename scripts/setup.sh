#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. Quick when all are
# there; needs root (or sudo) only when something must be installed. With --list, prints
# the packages and installs nothing (scripts/check_packages.sh checks the list against
# what the build and the tests use).
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  librime-dev librime1 librime-bin libgoogle-glog-dev darts libmarisa-dev rime-data-luna-pinyin rime-data-wubi rime-prelude rime-essay
  librime-plugin-lua libopencc-data
  libcapnp-dev capnproto libboost-dev libtinyxml-dev libminizip-dev zlib1g-dev rapidjson-dev
  libgsf-1-dev libgsf-1-114
  python3
  qt6-base-dev qt6-tools-dev qt6-translations-l10n libqt6opengl6-dev libxtst-dev libx11-dev fonts-noto-cjk fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev clang-format libyaml-cpp-dev valgrind
  clang libclang-rt-14-dev
  xvfb xauth x11-utils imagemagick xdotool
)

if [ "${1:-}" = "--list" ]; then
  echo "${packages[*]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
log=$(mktemp)
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
         --no-install-recommends "${missing[@]}"; } > "$log" 2>&1; then
  cat "$log"
  exit 1
fi
rm -f "$log"
