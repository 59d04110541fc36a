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
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q "${missing[@]}"
fi
