#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again: apt is asked (and its lists
# updated) only when a package is missing. Add new packages to PACKAGES.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  ninja-build
  g++
  clang
  pkg-config
  libgtest-dev
  libgmock-dev
  googletest
  libbenchmark-dev
  libclang-rt-14-dev
  libcairo2-dev
  libfontconfig-dev
  libfreetype-dev
  libpng-dev
  libjpeg-dev
  libcli11-dev
  nlohmann-json3-dev
  fonts-dejavu-core
  # Fallback fonts for text the document's font lacks: Japanese and Chinese, and outline emoji
  fonts-droid-fallback
  fonts-symbola
  libpappl-dev
  cups-ipp-utils
  cups
  cups-client
  zbar-tools
  # Bar code symbols beside our own Code 128: QR code, PDF417, Code 39, EAN-13
  libzint-dev
  # A second reader: zbarimg reads no PDF417
  zxing-cpp-tools
  # The web pages' browser test: headless Chromium driven by puppeteer-core under node
  chromium
  # The Windows build of the libraries and its tests under wine
  g++-mingw-w64-x86-64
  mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64
  wine64
)

missing=()
# node and npm for the browser test, from Debian unless the machine has its own
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#PACKAGES[@]} packages are installed" >&2
  exit 0
fi

sudo=()
if [[ "$(id -u)" -ne 0 ]]; then
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}" >&2
# Several builds may set up at once: wait for the package lock instead of failing on it.
apt=(apt-get -o DPkg::Lock::Timeout=900)
"${sudo[@]}" "${apt[@]}" update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
