#!/usr/bin/env bash
# Speed of commercial on an index of 2^25 records (1 GiB, one record per
# frame): as a filter against cat through the same pipe shape, and in place
# against a plain read of the file; a list of 1,000 breaks (--edl) against
# one -s/-e window that marks as many records, file to file and in place;
# --list against a plain read of the file. Prints the best of several runs
# and the ratios. Usage: bench/commercial/run.sh [runs]   (BUILD_DIR overrides the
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
out=bench/out/out.idx
list=bench/out/breaks.edl
trap 'rm -f "$big" "$out" "$list"' EXIT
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

# 1,000 breaks of 30 s, one every 1,100 s from 600 s on (900 records
# each), and the window of as many seconds, 600 to 30,600.
awk 'BEGIN { for (i = 0; i < 1000; i++) printf "%.2f\t%.2f\t3\n", 600 + i * 1100 + 0.25, 630 + i * 1100 + 0.25 }' >"$list"
edl_mode=0
edl_in_place() {
  if [ $edl_mode = 0 ]; then "$program" --edl "$list" "$big"; edl_mode=1
  else "$program" -r --edl "$list" "$big"; edl_mode=0; fi
}
wide_mode=0
wide_in_place() {
  if [ $wide_mode = 0 ]; then "$program" -s 600 -e 30600 "$big"; wide_mode=1
  else "$program" -r -s 600 -e 30600 "$big"; wide_mode=0; fi
}

cat_pipe=$(best_of 'cat <"$big" | cat >/dev/null')
filter=$(best_of '"$program" -s 600 -e 1200 <"$big" | cat >/dev/null')
plain_read=$(best_of 'cat "$big" >/dev/null')
edit=$(best_of 'in_place')
window_file=$(best_of '"$program" -i "$big" -o "$out" -s 600 -e 30600')
edl_file=$(best_of '"$program" -i "$big" -o "$out" --edl "$list"')
window_edit=$(best_of 'wide_in_place')
edl_edit=$(best_of 'edl_in_place')
listing=$(best_of '"$program" --list "$big" >/dev/null')

printf 'records: %d (%d bytes)\n' $(( $(stat -c %s "$big") / 32 )) "$(stat -c %s "$big")"
printf 'filter:   commercial %ss, cat %ss, ratio %s\n' "$filter" "$cat_pipe" "$(awk -v a="$filter" -v b="$cat_pipe" 'BEGIN { printf "%.2f", a / b }')"
printf 'in place: commercial %ss, plain read %ss, ratio %s\n' "$edit" "$plain_read" "$(awk -v a="$edit" -v b="$plain_read" 'BEGIN { printf "%.2f", a / b }')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'edl, file to file: 1,000 breaks %ss, one window %ss, ratio %s\n' "$edl_file" "$window_file" "$(ratio "$edl_file" "$window_file")"
printf 'edl, in place:     1,000 breaks %ss, one window %ss, ratio %s\n' "$edl_edit" "$window_edit" "$(ratio "$edl_edit" "$window_edit")"
printf 'list:     commercial --list %ss, plain read %ss, speed %s of the read\n' "$listing" "$plain_read" "$(ratio "$plain_read" "$listing")"
