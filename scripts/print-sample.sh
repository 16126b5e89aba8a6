#!/usr/bin/env bash
# The first command on a fresh machine: installs what the build needs, builds cardprint with the
# driver, and prints the example badge (examples/badge.json) onto the virtual printer in a fresh
# system root. It ends with the paths of the card pictures the printer made.
#
#   scripts/print-sample.sh [ROOT]     ROOT: the system root to print in (default: a new temporary one)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CARD_BUILD_DIR:-$repo/build/normal}"
root="${1:-}"
if [[ -z "$root" ]]; then
  root="$(mktemp -d "${TMPDIR:-/tmp}/cardprint-sample-XXXXXX")"
elif [[ -e "$root" && -n "$(ls -A "$root" 2>/dev/null)" ]]; then
  echo "print-sample: $root is not empty; give a new folder for a fresh root" >&2
  exit 2
fi

echo "== installing build dependencies" >&2
bash "$repo/scripts/setup.sh"

echo "== building cardprint and the driver into $build" >&2
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target cardprint -- -j"$(nproc)"

echo "== printing examples/badge.json on the virtual printer (root $root)" >&2
"$build/bin/cardprint" --root "$root" print --on-error cancel "$repo/examples/badge.json"
