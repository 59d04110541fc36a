#!/usr/bin/env bash
# Sets up, builds, regenerates the bundled demo's content and plays it.
# With a display and the `velmor` program built, the demo plays in the
# engine; otherwise its frames are rendered headless to demo/out/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
build/velmor-gen-demo-content demo

if [ -x build/velmor ] && [ -n "${DISPLAY:-}" ]; then
  cd demo
  exec ../build/velmor
fi

mkdir -p demo/out
# The module plays 8.33 rows a second, which the stream arithmetic gives at 62.5 BPM.
(cd demo && ../build/velmor-render --script demo.vlm --bpm 62.5 \
  --times 1,3,6,9,13.5,17,22,31,39,42,45 --out out/frame_%d.png)
echo "Rendered $(ls demo/out/frame_*.png | wc -l) frames to demo/out/"
