#!/usr/bin/env bash
# Installs the Debian 12 packages the suite builds and tests with.
set -euo pipefail
packages=(
  cmake g++ make pkg-config binutils
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libwxgtk3.2-dev libgtk-3-dev
  python3 python3-dev python3-pytest python3-scipy
  libusb-1.0-0-dev
  xvfb xauth imagemagick
  dbus dbus-x11 at-spi2-core python3-dogtail python3-pyatspi xdotool
  scdoc man-db gzip file dpkg-dev lintian desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
