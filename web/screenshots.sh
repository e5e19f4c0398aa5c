#!/usr/bin/env bash
# Takes the README's screenshots of the page (doc/viewer-*.png: both views,
# 1,280 and 390 px wide, light and dark) in headless chromium: builds the
# web preset, opens the sample snapshot and a generated index file. With
# ImageMagick's convert at hand, each picture is cut down to 256 colours,
# which keeps it a fraction of the size. Not run by CI; run it by hand
# after changing the page.
set -euo pipefail
cd "$(dirname "$0")/.."

export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
mkdir -p doc
rm -f doc/viewer-*.png
NODE_PATH=build/web/web/npm/node_modules node web/screenshots.cjs build/web/orvane-viewer.html \
  examples/sample.snapshot build/web/web/native/bench/commercial/commercial_make_big_index doc
if command -v convert >/dev/null; then
  for picture in doc/viewer-*.png; do
    convert "$picture" -strip +dither -colors 256 "PNG8:$picture"
  done
fi
ls -l doc/viewer-*.png
