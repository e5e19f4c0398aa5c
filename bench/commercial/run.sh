#!/usr/bin/env bash
# Speed of commercial on an index of 2^25 records (1 GiB, one record per
# frame): as a filter against cat through the same pipe shape, and in place
# against a plain read of the file. Prints the best of several runs and the
# ratios. Usage: bench/commercial/run.sh [runs]   (BUILD_DIR overrides the
# release build folder)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
build=${BUILD_DIR:-build/release}

if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset release >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target commercial commercial_make_big_index >/dev/null
program=$build/commercial/commercial

mkdir -p bench/out
big=bench/out/big.idx
trap 'rm -f "$big"' EXIT
"$build/bench/commercial/commercial_make_big_index" "$big"
cat "$big" >/dev/null  # into the page cache

# best_of <command>: the shortest wall time of $runs runs, in seconds.
best_of() {
  local best="" start end t
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    eval "$1"
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

# In place, alternate marking and unmarking so that every run changes the
# ten minutes of records (18000 of them).
mode=0
in_place() {
  if [ $mode = 0 ]; then "$program" -s 600 -e 1200 "$big"; mode=1
  else "$program" -r -s 600 -e 1200 "$big"; mode=0; fi
}

cat_pipe=$(best_of 'cat <"$big" | cat >/dev/null')
filter=$(best_of '"$program" -s 600 -e 1200 <"$big" | cat >/dev/null')
plain_read=$(best_of 'cat "$big" >/dev/null')
edit=$(best_of 'in_place')

printf 'records: %d (%d bytes)\n' $(( $(stat -c %s "$big") / 32 )) "$(stat -c %s "$big")"
printf 'filter:   commercial %ss, cat %ss, ratio %s\n' "$filter" "$cat_pipe" "$(awk -v a="$filter" -v b="$cat_pipe" 'BEGIN { printf "%.2f", a / b }')"
printf 'in place: commercial %ss, plain read %ss, ratio %s\n' "$edit" "$plain_read" "$(awk -v a="$edit" -v b="$plain_read" 'BEGIN { printf "%.2f", a / b }')"
