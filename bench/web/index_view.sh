#!/usr/bin/env bash
# The index view's benchmark: builds the web preset, writes a 2^21-record
# (64 MiB) index in bench/out/ and runs index_view_bench.cjs in headless
# chromium. RUNS sets the runs (best of them; default 3).
set -euo pipefail
cd "$(dirname "$0")/../.."

source bench/web/build.sh
[[ -f bench/out/huge.idx ]] || "$native/bench/commercial/commercial_make_big_index" bench/out/huge.idx $((1 << 21)) rising
NODE_PATH=build/web/web/npm/node_modules node bench/web/index_view_bench.cjs \
  build/web/orvane-viewer.html bench/out/huge.idx "${RUNS:-3}"
