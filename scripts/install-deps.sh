#!/usr/bin/env bash
# Installs the Debian packages Korvex builds and tests with, when any is missing. Packages come
# without their recommended ones, so every tool the build and the tests call is listed here (make
# is only a recommendation of cmake); scripts/check-fresh-machine.sh proves the list is complete.
set -euo pipefail

PACKAGES=(cmake make g++ binutils pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libglm-dev
  libstb-dev fonts-dejavu-core libbullet-dev librecast-dev nlohmann-json3-dev libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick clang-format
  clang-14 libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Korvex needs these packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
