#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, runs and tests with.
# Safe to run twice: apt-get only installs what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld clang-14 libclang-rt-14-dev
  qtbase5-dev libqt5sql5-sqlite libqt5svg5-dev qtmultimedia5-dev qttools5-dev-tools
  libjsoncpp-dev libquazip1-qt5-dev libssl-dev libopencv-dev
  libcpp-httplib-dev qtwebengine5-dev libqt5webchannel5-dev
  libunwind-dev libdw-dev libx11-dev libxss-dev llvm-14
  libbenchmark-dev
  sqlite3 mplayer fonts-noto-cjk xvfb xauth x11-utils trayer
  python3-openpyxl lame
)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
