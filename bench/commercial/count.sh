#!/usr/bin/env bash
# Instructions that commercial runs (counted by valgrind's callgrind, which
# a busy machine does not disturb as it does times) on indexes of 2^20
# records: the 1 MiB list of bench/commercial/run.sh on rising, alternating
# and random time stamps, in place and file to file; every record marked
# into a pipe; and --list.
# Usage: bench/commercial/count.sh   (BUILD_DIR overrides the release build
# folder; PROGRAM counts another commercial binary instead)
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v valgrind >/dev/null || { echo "count.sh needs valgrind" >&2; exit 1; }
. bench/commercial/build.sh

mkdir -p bench/out
dir=bench/out/count
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT
for order in rising alternating random; do
  "$build/bench/commercial/commercial_make_big_index" "$dir/$order.idx" $((1 << 20)) "$order"
done
awk 'BEGIN { for (i = 0; bytes < 1048576; i++) { line = sprintf("%.2f\t%.2f\t3", 600 + i * 100 + 0.25, 630 + i * 100 + 0.25); print line; bytes += length(line) + 1 } }' >"$dir/list.edl"

# count <label> <command>: the instructions of one run.
count() {
  local refs
  refs=$(eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $2" 2>&1 >/dev/null |
    awk '/refs:/ { print $NF }')
  printf '%-24s %s instructions\n' "$1" "$refs"
}

for order in rising alternating random; do
  cp "$dir/$order.idx" "$dir/work.idx"
  count "$order, in place:" '"$program" --edl "$dir/list.edl" "$dir/work.idx"'
  count "$order, to file:" '"$program" -i "$dir/$order.idx" -o "$dir/out.idx" --edl "$dir/list.edl"'
done
count 'every record changes:' '"$program" -s 0 -e 4294967295 <"$dir/rising.idx" | cat >/dev/null'
count 'list:' '"$program" --list "$dir/rising.idx"'
