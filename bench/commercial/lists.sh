#!/usr/bin/env bash
# Reading break lists: a list of BREAKS breaks (100,000 by default) in each
# format that commercial --edl reads, applied to an index of two records so
# that the time is the list's, with the best wall time of the runs and the
# peak memory; the same at a tenth of the breaks, so that memory can be seen
# to follow the breaks. Then marking an index of 2^25 records (one a frame)
# with the EDL of BREAKS breaks against one -s/-e window that marks about
# as many records, file to file, with the ratio of the best times.
# Usage: bench/commercial/lists.sh [runs]   (BUILD_DIR overrides the release
# build folder; PROGRAM measures another commercial binary instead)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
breaks=${BREAKS:-100000}
build=${BUILD_DIR:-build/release}

if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset release >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target commercial commercial_make_big_index \
  commercial_make_break_lists >/dev/null
program=${PROGRAM:-$build/commercial/commercial}
tools=$build/bench/commercial

work=bench/out/lists
mkdir -p "$work/small" "$work/large"
trap 'rm -rf "$work"' EXIT
"$tools/commercial_make_break_lists" "$work/large" "$breaks"
"$tools/commercial_make_break_lists" "$work/small" $((breaks / 10))
"$tools/commercial_make_big_index" "$work/tiny.idx" 2

# best <command...>: the best "seconds KiB" of $runs runs of the command.
best() {
  local i line best_s="" best_k=""
  for i in $(seq "$runs"); do
    line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)
    best_s=$(awk -v t="${line% *}" -v b="${best_s:-1e9}" 'BEGIN { print (t < b ? t : b) }')
    best_k=$(awk -v t="${line#* }" -v b="${best_k:-1e12}" 'BEGIN { print (t < b ? t : b) }')
  done
  echo "$best_s $best_k"
}

printf '%-18s %10s %8s %10s | %8s %10s\n' format bytes seconds 'peak KiB' "/10 s" "/10 KiB"
for list in list.edl frames.edl list.txt list.ffmeta list.Vprj list2.VPrj list.chapters.xml \
  marks chapters.txt; do
  fps=()
  case $list in frames.edl | marks) fps=(--fps 25) ;; esac
  read -r large_s large_k < <(best "$program" --edl "$work/large/$list" "${fps[@]}" \
    -i "$work/tiny.idx" -o "$work/out.idx")
  read -r small_s small_k < <(best "$program" --edl "$work/small/$list" "${fps[@]}" \
    -i "$work/tiny.idx" -o "$work/out.idx")
  printf '%-18s %10d %8s %10s | %8s %10s\n' "$list" "$(stat -c %s "$work/large/$list")" \
    "$large_s" "$large_k" "$small_s" "$small_k"
done

# 2^25 records a frame (about 1/30 s) apart: the breaks, 5 s every 10 s from
# 600 s on, mark about half the records up to 600 + 10 * BREAKS s; the
# window marks as many seconds in one piece.
"$tools/commercial_make_big_index" "$work/big.idx" >/dev/null
cat "$work/big.idx" >/dev/null
window_end=$((600 + 5 * breaks))
read -r edl_s _ < <(best "$program" --edl "$work/large/list.edl" -i "$work/big.idx" \
  -o "$work/out.idx")
read -r window_s _ < <(best "$program" -s 600 -e "$window_end" -i "$work/big.idx" \
  -o "$work/out.idx")
printf 'marking 2^25 records: %s breaks %ss, one window (600 to %d s) %ss, ratio %s\n' \
  "$breaks" "$edl_s" "$window_end" "$window_s" \
  "$(awk -v a="$edl_s" -v b="$window_s" 'BEGIN { printf "%.2f", a / b }')"
