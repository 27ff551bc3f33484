#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, when any is missing; clang and
# its runtime build the fuzz targets, llvm gives their reports symbols; xdg-mime looks file
# types up through libfile-mimeinfo-perl.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev zlib1g-dev libgtest-dev libbenchmark-dev libcli11-dev
  fonts-liberation2 hyperfine time libxcb1-dev
  # the drawing program reads the font configuration itself, early
  libfontconfig-dev
  # the end-to-end tests: a private X server, a window manager, X input and window properties,
  # screenshots of failures
  xvfb openbox xdotool x11-utils imagemagick
  # the real-X benches send their input through the X test extension
  libxcb-xtest0-dev
  # the fuzz targets
  clang-14 libclang-rt-14-dev llvm-14 xz-utils
  # the icons of the desktop entry, the Debian package and its checks
  librsvg2-bin dpkg-dev fakeroot lintian desktop-file-utils appstream shared-mime-info
  xdg-utils libfile-mimeinfo-perl man-db groff-base)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
