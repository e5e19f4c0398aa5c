#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while, side by side, from its
# seed corpus. Any finding (a crash, a sanitizer report, a leak) fails.
# Usage: fuzz/smoke.sh [seconds per target [libFuzzer flag]...]
# The flags go to every target: -fork=1 fuzzes in a child process.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
flags=("${@:2}")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name"
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] && cp -r "$seeds/." "$work/$name/"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$name-" "${flags[@]}" "$work/$name" >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${names[$i]}: $(grep -E '^#[0-9]+' "$work/${names[$i]}.log" | tail -n 1)"
  else
    echo "${names[$i]}: FINDING"
    tail -n 60 "$work/${names[$i]}.log"
    for a in "$work/${names[$i]}"-*; do [ -f "$a" ] && { echo "input: $a"; od -A d -t x1 "$a" | head -n 40; }; done
    status=1
  fi
done
echo "fuzz targets run: ${#names[@]}"
exit $status
