#!/usr/bin/env bash
# The Bytes view's benchmark: builds the web preset, writes the 100,000-show
# snapshot in bench/out/ and runs bytes_view_bench.cjs in headless chromium.
# RUNS sets the runs (best of them; default 3).
set -euo pipefail
cd "$(dirname "$0")/../.."

source bench/web/build.sh
[[ -f bench/out/big.snapshot ]] || "$native/bench/guidedump/make_big_snapshot" bench/out/big.snapshot 100000
NODE_PATH=build/web/web/npm/node_modules node bench/web/bytes_view_bench.cjs \
  build/web/orvane-viewer.html bench/out/big.snapshot "${RUNS:-3}"
