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
#     file;
#   a list of 1,000 breaks (--edl) against one -s/-e window that marks as
#     many records, file to file and in place;
#   --list against a plain read of the file;
#   --records and --records=summary against --list, and the peak memory of
#     each on the 1 GiB index and on one of 2^18 records (8 MiB);
#   a 1 MiB list (about 45,000 breaks) on an index whose time stamps
#   alternate between 5 s and 10^18 ns, and on one whose stamps are
#   random, against the same list on the rising index, file to file and
#   in place, and the alternating one on 8 MiB indexes.
# Prints the best time of each side and the median of the pairs' ratios.
# Usage: bench/commercial/run.sh [pairs]   (BUILD_DIR overrides the release
# build folder; PROGRAM measures another commercial binary instead; ONLY, a
# regular expression, keeps the measurements whose labels match it)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-9}
. bench/commercial/build.sh

mkdir -p bench/out
big=bench/out/big.idx
out=bench/out/out.idx
list=bench/out/breaks.edl
alternating=bench/out/alternating.idx
random=bench/out/random.idx
small=bench/out/small.idx
small_alternating=bench/out/small-alternating.idx
big_list=bench/out/big-list.edl
trap 'rm -f "$big" "$out" "$list" "$alternating" "$random" "$small" "$small_alternating" "$big_list"' EXIT
"$build/bench/commercial/commercial_make_big_index" "$big"
"$build/bench/commercial/commercial_make_big_index" "$alternating" $((1 << 25)) alternating
"$build/bench/commercial/commercial_make_big_index" "$random" $((1 << 25)) random
"$build/bench/commercial/commercial_make_big_index" "$small" $((1 << 18))
"$build/bench/commercial/commercial_make_big_index" "$small_alternating" $((1 << 18)) alternating
cat "$big" "$alternating" "$random" >/dev/null  # into the page cache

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
  if [ -n "${ONLY:-}" ] && ! [[ $1 =~ $ONLY ]]; then return 0; fi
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
  printf '%-24s %s %ss, %s %ss, median ratio %s\n' "$1" "${5:-commercial}" "$best_a" "$4" "$best_b" "$median"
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
pairs 'edl, file to file:' '"$program" -i "$big" -o "$out" --edl "$list"' \
  '"$program" -i "$big" -o "$out" -s 600 -e 30600' 'one window' '1,000 breaks'
pairs 'edl, in place:' 'edl_in_place' 'wide_in_place' 'one window' '1,000 breaks'
pairs 'list:' '"$program" --list "$big" >/dev/null' 'cat "$big" >/dev/null' 'plain read' 'commercial --list'
pairs 'records:' '"$program" --records "$big" >/dev/null' '"$program" --list "$big" >/dev/null' \
  'commercial --list' 'commercial --records'
pairs 'records summary:' '"$program" --records=summary "$big" >/dev/null' \
  '"$program" --list "$big" >/dev/null' 'commercial --list' 'commercial --records=summary'
# peak <file> <options...>: the largest resident memory of one run, in kB.
peak() {
  local file=$1
  shift
  /usr/bin/time -f %M "$program" "$@" "$file" 2>&1 >/dev/null | tail -1
}
if [ -z "${ONLY:-}" ] || [[ 'records memory:' =~ $ONLY ]]; then
  for form in --list --records --records=summary; do
    printf '%-24s %s: %s kB for 1 GiB, %s kB for 8 MiB\n' 'records memory:' "$form" \
      "$(peak "$big" "$form")" "$(peak "$small" "$form")"
  done
fi

# 1 MiB of list: breaks of 30 s, one every 100 s from 600 s on.
awk 'BEGIN { for (i = 0; bytes < 1048576; i++) { line = sprintf("%.2f\t%.2f\t3", 600 + i * 100 + 0.25, 630 + i * 100 + 0.25); print line; bytes += length(line) + 1 } }' >"$big_list"
printf '1 MiB list: %d breaks, %d bytes\n' "$(wc -l <"$big_list")" "$(stat -c %s "$big_list")"
pairs 'alternating, to file:' '"$program" -i "$alternating" -o "$out" --edl "$big_list"' \
  '"$program" -i "$big" -o "$out" --edl "$big_list"' 'rising' 'alternating'
pairs 'alternating, in place:' '"$program" --edl "$big_list" "$alternating"' \
  '"$program" --edl "$big_list" "$big"' 'rising' 'alternating'
pairs 'random, to file:' '"$program" -i "$random" -o "$out" --edl "$big_list"' \
  '"$program" -i "$big" -o "$out" --edl "$big_list"' 'rising' 'random'
pairs 'random, in place:' '"$program" --edl "$big_list" "$random"' \
  '"$program" --edl "$big_list" "$big"' 'rising' 'random'
pairs 'alternating, 8 MiB:' '"$program" -i "$small_alternating" -o "$out" --edl "$big_list"' \
  '"$program" -i "$small" -o "$out" --edl "$big_list"' 'rising' 'alternating'
