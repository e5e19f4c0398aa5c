#!/usr/bin/env bash
# The index view's benchmark: builds the web preset, writes in bench/out/
# a 2^21-record (64 MiB) index with 500,000 breaks and a 300 MB index with
# 20, and runs index_view_bench.cjs in headless chromium on each. RUNS sets
# the runs (best of them; default 3).
set -euo pipefail
cd "$(dirname "$0")/../.."

source bench/web/build.sh
make_index="$native/bench/commercial/commercial_make_big_index"
[[ -f bench/out/many-breaks.idx ]] || "$make_index" bench/out/many-breaks.idx $((1 << 21)) rising 500000
[[ -f bench/out/few-breaks.idx ]] || "$make_index" bench/out/few-breaks.idx 9375000 rising 20
for index in bench/out/many-breaks.idx bench/out/few-breaks.idx; do
  NODE_PATH=build/web/web/npm/node_modules node bench/web/index_view_bench.cjs \
    build/web/orvane-viewer.html "$index" "${RUNS:-3}"
done
