#!/usr/bin/env bash
# Times guidedump on a large snapshot (about 100,000 shows) against the
# floor that any program printing the same listing faces: cat pushing the
# finished listing through the same kind of pipe.
# Usage: bench/guidedump/run.sh [repetitions]   (default 5; best run counts)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}

cmake --preset release >/dev/null
cmake --build --preset release --target guidedump make_big_snapshot >/dev/null

out=bench/out
mkdir -p "$out"
guidedump=build/release/guidedump/guidedump
build/release/bench/guidedump/make_big_snapshot "$out/big.snapshot"
"$guidedump" "$out/big.snapshot" >"$out/listing.txt"

# best_of LABEL COMMAND...: runs COMMAND with its output into a pipe to cat,
# prints the best wall time and the peak resident memory of COMMAND.
best_of() {
  local label=$1
  shift
  local best="" peak_kb=0
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%e %M' -o "$out/time.txt" "$@" | cat >/dev/null
    end=$(date +%s%N)
    local ns=$((end - start))
    local kb
    kb=$(awk '{print $2}' "$out/time.txt")
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
    if [ "$kb" -gt "$peak_kb" ]; then peak_kb=$kb; fi
  done
  printf '%-10s %8.3f s  %8d KB peak\n' "$label" "$(awk -v ns="$best" 'BEGIN {print ns / 1e9}')" "$peak_kb"
  eval "${label}_ns=$best"
}

echo "snapshot: $(stat -c %s "$out/big.snapshot") bytes; listing: $(stat -c %s "$out/listing.txt") bytes," \
  "$(wc -l <"$out/listing.txt") lines; best of $runs"
best_of guidedump "$guidedump" "$out/big.snapshot"
best_of cat cat "$out/listing.txt"
awk -v a="$guidedump_ns" -v b="$cat_ns" 'BEGIN {printf "ratio      %8.2f (guidedump / cat)\n", a / b}'
