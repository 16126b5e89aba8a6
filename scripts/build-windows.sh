#!/usr/bin/env bash
# The Windows build: installs what is missing, cross-builds cardrender.dll, cardmonitor.dll and cardprops.dll
# with mingw-w64 against the platform's own headers, runs their tests under wine and makes the driver package.
#
#   scripts/build-windows.sh          build tree build/windows; package build/windows/package and its .zip
#   CARD_BUILD_ROOT=dir               build tree dir/windows instead
#   CARD_JOBS=n                       parallel jobs (default: the number of cores)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${CARD_BUILD_ROOT:-$repo/build}"
jobs="${CARD_JOBS:-$(nproc)}"
dir="$root/windows"

bash "$repo/scripts/setup.sh"

echo "== windows: configure and build" >&2
cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake"
cmake --build "$dir" -j "$jobs"
echo "== windows: test under wine" >&2
ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
echo "== windows: driver package $dir/package/quilo-tessel-card-printer-x64.zip" >&2
