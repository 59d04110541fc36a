#!/usr/bin/env bash
# Sets up, builds and plays the bundled showcase demo.
#   scripts/play-demo.sh            the module (demo/Engine.ini)
#   scripts/play-demo.sh --stream   the same music as a FLAC stream (demo/Engine.stream.ini)
# Without a display, the frames are rendered headless to demo/out/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build

# The demo's files are committed; the stream is rendered from the module here.
[ -f demo/showcase.flac ] || build/velmor-module-to-stream demo/showcase.mod demo/showcase.flac

folder=demo
if [ "${1:-}" = "--stream" ]; then
  # The engine always reads Engine.ini: play from a folder of links to the
  # demo's files whose Engine.ini is the stream configuration.
  folder=build/demo-stream
  rm -rf "$folder" && mkdir -p "$folder"
  for file in demo/*; do ln -s "$PWD/$file" "$folder/"; done
  rm "$folder/Engine.ini" && ln -s "$PWD/demo/Engine.stream.ini" "$folder/Engine.ini"
fi

if [ -x build/velmor ] && [ -n "${DISPLAY:-}" ]; then
  cd "$folder"
  exec "$OLDPWD/build/velmor"
fi

echo "No display: rendering frames of the showcase to demo/out/ instead."
mkdir -p demo/out
(cd demo && ../build/velmor-render --script demo.vlm --bpm 125 \
  --times 2,6,10,17,24,28,34,38,41,47,51,56,65,72,76,79,86 --out out/frame_%d.png)
echo "Rendered $(ls demo/out/frame_*.png | wc -l) frames to demo/out/"
