#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: apt-get skips what is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libcli11-dev libpixman-1-dev
  fonts-wine libfreetype-dev
  # Only the tests use these: readers of BMP files that nobody here wrote.
  python3-pil imagemagick
  # Metafiles: an independent renderer (wmf2gd, with the fonts it maps faces onto) and a writer of WMF records (libuemf)
  libwmf-bin fonts-urw-base35 libuemf-dev
  # orvane view: the window (SDL2), and for its smoke test a real X server and window capture
  libsdl2-dev xvfb x11-apps
  # The test of render --report's page: a real browser, headless
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
