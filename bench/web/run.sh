#!/usr/bin/env bash
# The page's benchmark: builds the web preset, writes the 100,000-show
# snapshot in bench/out/ and runs page_bench.cjs, which times the module's
# JSON and listing against the native program's and, in headless chromium,
# the first rows on screen after choosing the file, the renderer's memory
# (its private and resident memory from /proc, sampled as the file opens)
# and the longest main-thread tasks while the file opens, the shows are
# sorted and a title is searched for. RUNS sets the runs of each timing
# (best of them; the memory and tasks the worst of them; default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."

source bench/web/build.sh
[[ -f bench/out/big.snapshot ]] || "$native/bench/guidedump/make_big_snapshot" bench/out/big.snapshot 100000
NODE_PATH=build/web/web/npm/node_modules node bench/web/page_bench.cjs \
  build/web/orvane-viewer.html build/web/web/orvane_module.js "$native/guidedump/guidedump" \
  bench/out/big.snapshot "${RUNS:-5}"
