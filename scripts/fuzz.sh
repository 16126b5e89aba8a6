#!/usr/bin/env bash
# Builds the fuzz targets with clang (every library instrumented and sanitized) and runs each for a while on a
# copy of its seed corpus, a few at a time, then reports executions, coverage and findings of each.
#
#   scripts/fuzz.sh [SECONDS]       seconds per target (default 60)
#   CARD_FUZZ_JOBS=n                targets run at once (default 3)
#   CARD_FUZZ_ONLY=regex            only the targets whose program name matches
#   CARD_BUILD_ROOT=dir             build tree in dir/fuzz (default build/fuzz)
# Findings (crashes, leaks, time-outs) are kept in <build>/findings/<target>/; the grown corpora in
# <build>/corpus/<target>/. The command fails when any target found something.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
jobs="${CARD_FUZZ_JOBS:-3}"
only="${CARD_FUZZ_ONLY:-.}"
build="${CARD_BUILD_ROOT:-$repo/build}/fuzz"

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARD_FUZZ=ON \
  -DCARD_BENCH=OFF >/dev/null
mapfile -t targets < <(grep -E "^[^ ]*(${only})[^ ]* " "$build/fuzz_targets.txt" || true)
if ((${#targets[@]} == 0)); then
  echo "fuzz: no target matches \"$only\"" >&2
  exit 2
fi
programs=()
for line in "${targets[@]}"; do programs+=("${line%% *}"); done
cmake --build "$build" -j "${CARD_JOBS:-8}" --target "${programs[@]}"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"

run_one() {
  local program="$1" seeds="$2"
  local corpus="$build/corpus/$program" findings="$build/findings/$program" log="$build/logs/$program.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  # A finding ends that target's run; the rss and time limits make hangs and runaway allocations findings too.
  "$build/bin/$program" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || true
}

running=0
for line in "${targets[@]}"; do
  run_one "${line%% *}" "${line#* }" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

found=0
printf '%-34s %14s %8s %8s %9s\n' target executions cov ft findings
for line in "${targets[@]}"; do
  program="${line%% *}"
  log="$build/logs/$program.log"
  execs="$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)"
  cov="$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+')"
  ft="$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+')"
  count="$(find "$build/findings/$program" -type f | wc -l)"
  found=$((found + count))
  printf '%-34s %14s %8s %8s %9s\n' "$program" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$count"
done
if ((found > 0)); then
  echo "fuzz: $found finding(s); see $build/findings and $build/logs" >&2
  exit 1
fi
