#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test, then does the same with
# AddressSanitizer and UndefinedBehaviorSanitizer, then cross-builds the Windows DLLs and runs their tests
# under wine (scripts/build-windows.sh). All three always run; the command fails if any fails.
#
#   scripts/test.sh                 build trees in build/normal and build/sanitize
#   CARD_BUILD_ROOT=dir scripts/test.sh
#   CARD_JOBS=n                     parallel jobs (default: the number of cores)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
root="${CARD_BUILD_ROOT:-$repo/build}"
jobs="${CARD_JOBS:-$(nproc)}"

bash "$repo/scripts/setup.sh"

failed=()
run_configuration() {
  local name="$1"
  shift
  local dir="$root/$name"
  echo "== $name: configure and build" >&2
  if ! cmake -S "$repo" -B "$dir" -G Ninja "$@" || ! cmake --build "$dir" -j "$jobs"; then
    failed+=("$name build")
    return
  fi
  echo "== $name: test" >&2
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600; then
    failed+=("$name tests")
  fi
}

run_configuration normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" \
LSAN_OPTIONS="suppressions=$repo/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_configuration sanitize -DCMAKE_BUILD_TYPE=Debug -DCARD_SANITIZE=ON -DCARD_BENCH=OFF

if ! CARD_BUILD_ROOT="$root" CARD_JOBS="$jobs" bash "$repo/scripts/build-windows.sh"; then
  failed+=("windows")
fi

if ((${#failed[@]})); then
  echo "== FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "== all tests passed" >&2
