#!/usr/bin/env bash
# Speed of commercial on an index of 2^25 records (1 GiB, one record per
# frame), each measurement a series of pairs run back to back (in turns,
# which one goes first), so that both sides of a pair see the same machine:
#   every record changes: the filter with the widest window (-s 0 -e
#     4294967295) against dd bs=128K copying the file, both into cat
#     through a pipe;
#   ten minutes change: the filter with -s 600 -e 1200 against cat through
#     the same pipe shape;
#   in place: ten minutes marked or unmarked against a plain read of the
#     file.
# Prints the best time of each side and the median of the pairs' ratios.
# Usage: bench/commercial/run.sh [pairs]   (BUILD_DIR overrides the release
# build folder; PROGRAM measures another commercial binary instead)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-9}
build=${BUILD_DIR:-build/release}

if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset release >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target commercial commercial_make_big_index >/dev/null
program=${PROGRAM:-$build/commercial/commercial}

mkdir -p bench/out
big=bench/out/big.idx
trap 'rm -f "$big"' EXIT
"$build/bench/commercial/commercial_make_big_index" "$big"
cat "$big" >/dev/null  # into the page cache

# seconds <command>: the wall time of one run.
seconds() {
  local start end
  start=$(date +%s.%N)
  eval "$1"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

# pairs <label> <command> <reference>: $runs pairs, then one line with the
# best time of each and the median of the ratios command / reference.
pairs() {
  local i a b ratios="" best_a="" best_b=""
  for i in $(seq "$runs"); do
    if [ $((i % 2)) = 1 ]; then a=$(seconds "$2"); b=$(seconds "$3")
    else b=$(seconds "$3"); a=$(seconds "$2"); fi
    ratios="$ratios $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')"
    best_a=$(awk -v t="$a" -v b="${best_a:-1e9}" 'BEGIN { print (t < b ? t : b) }')
    best_b=$(awk -v t="$b" -v b="${best_b:-1e9}" 'BEGIN { print (t < b ? t : b) }')
  done
  local median
  median=$(printf '%s\n' $ratios | sort -n | awk '{ r[NR] = $1 } END { printf "%.2f", NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')
  printf '%-22s commercial %ss, %s %ss, median ratio %s\n' "$1" "$best_a" "$4" "$best_b" "$median"
}

# In place, alternate marking and unmarking so that every run changes the
# ten minutes of records (18000 of them).
mode=0
in_place() {
  if [ $mode = 0 ]; then "$program" -s 600 -e 1200 "$big"; mode=1
  else "$program" -r -s 600 -e 1200 "$big"; mode=0; fi
}

printf 'records: %d (%d bytes), %d pairs each\n' $(( $(stat -c %s "$big") / 32 )) "$(stat -c %s "$big")" "$runs"
pairs 'every record changes:' '"$program" -s 0 -e 4294967295 <"$big" | cat >/dev/null' \
  'dd bs=128K status=none <"$big" | cat >/dev/null' 'dd bs=128K'
pairs 'ten minutes change:' '"$program" -s 600 -e 1200 <"$big" | cat >/dev/null' \
  'cat <"$big" | cat >/dev/null' 'cat'
pairs 'in place:' 'in_place' 'cat "$big" >/dev/null' 'plain read'
