#!/usr/bin/env bash
# Takes the README's screenshots of the page (doc/viewer-*.png) in headless
# chromium: builds the web preset, opens the sample snapshot and a generated
# index file. Not run by CI; run it by hand after changing the page.
set -euo pipefail
cd "$(dirname "$0")/.."

export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
mkdir -p doc
NODE_PATH=build/web/web/npm/node_modules node web/screenshots.cjs build/web/orvane-viewer.html \
  examples/sample.snapshot build/web/web/native/bench/commercial/commercial_make_big_index doc
