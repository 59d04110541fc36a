#!/usr/bin/env bash
# Installs everything the engine needs to build, test and play (Debian).
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libjpeg62-turbo-dev libpng-dev libsdl2-dev libopenmpt-dev libsndfile1-dev libcli11-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xauth libx11-dev
  libmpfr-dev qemu-user clang libclang-rt-14-dev ccache
  emscripten nodejs node-acorn chromium firefox-esr
)

sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi

# The web build compiles its libraries from Debian's own source packages
# (scripts/build-web.sh), so apt needs to know where the sources are.
deb_src=/etc/apt/sources.list.d/velmor-deb-src.sources
need_update=""
if [ ! -f "$deb_src" ]; then
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
    "Suites: $codename $codename-updates" 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' '' \
    'Types: deb-src' 'URIs: http://deb.debian.org/debian-security' \
    "Suites: $codename-security" 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $sudo_cmd tee "$deb_src" > /dev/null
  need_update=1
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -q
  need_update=""
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
if [ -n "$need_update" ]; then
  $sudo_cmd apt-get update -q > /dev/null
fi
