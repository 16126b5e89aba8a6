#!/bin/sh
# A CSV batch through `cardprint stream`: wall time and peak memory of the whole program, with the
# stream written to a file, in a root of its own that is removed afterwards.
#   bench/endtoend/stream_batch.sh BUILD_DIR [ROWS] [CPU]
# ROWS defaults to 1000; CPU (default 0) is the one core the program is pinned to.
set -eu
build=${1:?usage: stream_batch.sh BUILD_DIR [ROWS] [CPU]}
rows=${2:-1000}
cpu=${3:-0}
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/stream-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# The staff badge with its photo, one card per row; names and numbers differ from row to row.
cp "$examples/staff-badge.json" "$examples/photo.png" "$work/"
awk -v rows="$rows" 'BEGIN {
  print "name,role,id,expiry"
  split("Ann Bo Cy Di Ed Flo Gus Hal Ivy Jo", first, " ")
  split("Example Sample Placeholder Tester", last, " ")
  for (i = 0; i < rows; ++i)
    printf "%s %s,Card Systems Engineer,%06d,%04d\n", first[i % 10 + 1], last[int(i / 10) % 4 + 1], 4217 + i, 2800 + i % 100
}' > "$work/staff.csv"

cardprint="$build/bin/cardprint"
mkdir "$work/root"
# The first stream of a root asks the printer for its ribbon: done once, outside the measurement.
head -2 "$work/staff.csv" > "$work/one.csv"
"$cardprint" --root "$work/root" stream --data "$work/one.csv" "$work/staff-badge.json" -o "$work/one.prn" >/dev/null 2>&1

/usr/bin/time -f "elapsed_s=%e peak_rss_kb=%M" taskset -c "$cpu" \
  "$cardprint" --root "$work/root" stream --data "$work/staff.csv" "$work/staff-badge.json" -o "$work/batch.prn" \
  2>&1 >/dev/null | grep -E '^elapsed_s='
echo "stream_bytes=$(wc -c < "$work/batch.prn") rows=$rows"
