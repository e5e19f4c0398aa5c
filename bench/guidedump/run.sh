#!/usr/bin/env bash
# Times guidedump on a large snapshot (about 100,000 shows) against the
# floor that any program printing the same listing faces: cat pushing the
# finished listing through the same kind of pipe; and the --json and
# --xmltv forms beside the listing, with the rate each writes its output;
# and --map against the listing, both to /dev/null: its time and its peak
# memory as shares of the listing's.
# Then, where valgrind is installed, counts the instructions of each form
# on two snapshots of 10,000 shows: the large one's kind, and one of random
# flag bits and credited shows (make_random_snapshot).
# Usage: bench/guidedump/run.sh [repetitions]   (default 5; best run counts,
# and the ratios to cat are also the median of as many back-to-back pairs;
# PROGRAM measures another guidedump binary, which must know the forms)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}

cmake --preset release >/dev/null
cmake --build --preset release --target guidedump make_big_snapshot make_random_snapshot >/dev/null

out=bench/out
mkdir -p "$out"
guidedump=${PROGRAM:-build/release/guidedump/guidedump}
build/release/bench/guidedump/make_big_snapshot "$out/big.snapshot"
"$guidedump" "$out/big.snapshot" >"$out/listing.txt"
"$guidedump" --json "$out/big.snapshot" >"$out/listing.json"
"$guidedump" --xmltv "$out/big.snapshot" >"$out/guide.xml"

# best_of LABEL COMMAND...: runs COMMAND with its output into a pipe to cat,
# prints the best wall time, the least processor time (user plus system)
# with its parts, the peak resident memory and the page faults of COMMAND.
best_of() {
  local label=$1
  shift
  local best="" peak_kb=0 cpu="" user="" sys="" faults=""
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%e %M %U %S %R' -o "$out/time.txt" "$@" | cat >/dev/null
    end=$(date +%s%N)
    local ns=$((end - start))
    local kb u s
    read -r _ kb u s faults <"$out/time.txt"
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
    if [ "$kb" -gt "$peak_kb" ]; then peak_kb=$kb; fi
    if [ -z "$cpu" ] || awk -v a="$u" -v b="$s" -v c="$cpu" 'BEGIN { exit !(a + b < c) }'; then
      cpu=$(awk -v a="$u" -v b="$s" 'BEGIN { print a + b }'); user=$u; sys=$s
    fi
  done
  printf '%-10s %8.3f s  %8d KB peak  cpu %5.2f s (user %s, sys %s)  %7d page faults\n' "$label" \
    "$(awk -v ns="$best" 'BEGIN {print ns / 1e9}')" "$peak_kb" "$cpu" "$user" "$sys" "$faults"
  eval "${label}_ns=$best"
  eval "${label}_cpu=$cpu"
}

echo "snapshot: $(stat -c %s "$out/big.snapshot") bytes; listing: $(stat -c %s "$out/listing.txt") bytes," \
  "$(wc -l <"$out/listing.txt") lines; best of $runs"
echo "json: $(stat -c %s "$out/listing.json") bytes; xmltv: $(stat -c %s "$out/guide.xml") bytes"
best_of guidedump "$guidedump" "$out/big.snapshot"
best_of json "$guidedump" --json "$out/big.snapshot"
best_of xmltv "$guidedump" --xmltv "$out/big.snapshot"
best_of cat cat "$out/listing.txt"
awk -v a="$guidedump_ns" -v b="$cat_ns" 'BEGIN {printf "ratio      %8.2f (guidedump / cat, wall time)\n", a / b}'
awk -v a="$guidedump_cpu" -v b="$cat_cpu" 'BEGIN {printf "ratio      %8.2f (guidedump / cat, processor time)\n", a / b}'
# cpu_of COMMAND...: the processor time (user plus system) of COMMAND with
# its output into a pipe to cat.
cpu_of() {
  /usr/bin/time -f '%U %S' -o "$out/time.txt" "$@" | cat >/dev/null
  awk '{ print $1 + $2 }' "$out/time.txt"
}
# The ratio of each back-to-back pair (the listing, then cat), so that both
# runs of a pair see the same load on the machine; the median of them.
ratios=()
for ((i = 0; i < runs; i++)); do
  a=$(cpu_of "$guidedump" "$out/big.snapshot")
  b=$(cpu_of cat "$out/listing.txt")
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print (b > 0 ? a / b : 0) }')")
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 }
  END { m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
        printf "ratio      %8.2f (guidedump / cat, processor time, median of %d pairs)\n", m, NR }'
# rate LABEL FILE NS: the bytes of FILE written per second in NS nanoseconds.
rate() { awk -v n="$(stat -c %s "$2")" -v ns="$3" -v l="$1" 'BEGIN {printf "%-10s %8.1f MB/s written\n", l, n / ns * 1e3}'; }
rate listing "$out/listing.txt" "$guidedump_ns"
rate json "$out/listing.json" "$json_ns"
awk -v a="$xmltv_ns" -v b="$guidedump_ns" 'BEGIN {printf "xmltv      %8.2f of the listing'"'"'s time\n", a / b}'

# to_null LABEL ARGUMENTS...: guidedump's output to /dev/null: the best
# wall time and the largest peak resident memory of the runs.
to_null() {
  local label=$1
  shift
  local best="" peak_kb=0
  for ((i = 0; i < runs; i++)); do
    local start end kb
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$out/time.txt" "$guidedump" "$@" >/dev/null
    end=$(date +%s%N)
    kb=$(cat "$out/time.txt")
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
    if [ "$kb" -gt "$peak_kb" ]; then peak_kb=$kb; fi
  done
  printf '%-10s %8.3f s  %8d KB peak  (to /dev/null)\n' "$label" \
    "$(awk -v ns="$best" 'BEGIN {print ns / 1e9}')" "$peak_kb"
  eval "${label}_null_ns=$best"
  eval "${label}_null_kb=$peak_kb"
}
"$guidedump" --map "$out/big.snapshot" >"$out/map.tsv"
echo "map: $(stat -c %s "$out/map.tsv") bytes, $(wc -l <"$out/map.tsv") lines"
to_null listing "$out/big.snapshot"
to_null map --map "$out/big.snapshot"
awk -v a="$map_null_ns" -v b="$listing_null_ns" \
  'BEGIN {printf "map        %8.2f of the listing'"'"'s time (at most 3)\n", a / b}'
awk -v a="$map_null_kb" -v b="$listing_null_kb" \
  'BEGIN {printf "map        %8.2f of the listing'"'"'s peak memory (at most 1.1)\n", a / b}'

# Instructions counted by callgrind, which the machine's load does not move
# as it moves times: the local time of the listing in UTC, output to
# /dev/null.
if ! command -v valgrind >/dev/null; then
  echo "instruction counts skipped: valgrind is not installed"
  exit 0
fi
build/release/bench/guidedump/make_big_snapshot "$out/big-10000.snapshot" 10000
build/release/bench/guidedump/make_random_snapshot "$out/random.snapshot"
# count LABEL ARGUMENTS...: the instructions of one run of guidedump.
count() {
  local label=$1
  shift
  local refs
  refs=$(TZ=UTC valgrind --tool=callgrind --callgrind-out-file=/dev/null "$guidedump" "$@" 2>&1 \
    >/dev/null | awk '/refs:/ { print $NF }')
  printf '%-30s %14s instructions\n' "$label" "$refs"
}
for snapshot in big-10000 random; do
  count "$snapshot listing" "$out/$snapshot.snapshot"
  count "$snapshot --json" --json "$out/$snapshot.snapshot"
  count "$snapshot --xmltv" --xmltv "$out/$snapshot.snapshot"
  count "$snapshot --map" --map "$out/$snapshot.snapshot"
done
