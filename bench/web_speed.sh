#!/usr/bin/env bash
# The web build's speed against the native build at its baseline level, on
# the whole showcase at 60 fps of demo time, in one run: mean and worst frame
# per scene for each, and the web build's ratio to native.
#   bench/web_speed.sh        (node; see the README for the browser's figures)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build > /dev/null
scripts/build-web.sh > /dev/null
timing="$(mktemp -d)"
trap 'rm -rf "$timing"' EXIT
render=(--script demo.vlm --bpm 125 --fps 60 --frames 5530)
(cd demo && VELMOR_ISA=baseline ../build/velmor-render "${render[@]}" --timing "$timing/native.csv")
(cd demo && node ../build-web/velmor-render.js "${render[@]}" --timing "$timing/node.csv")
awk -F, -f bench/showcase_scenes.awk -f /dev/stdin "$timing/native.csv" "$timing/node.csv" <<'EOF'
  FNR == 1 { run++; next }
  {
    s = scene($1); scenes[s] = 1
    sum[run, s] += $2; count[run, s]++; if ($2 > worst[run, s]) worst[run, s] = $2
    sum[run, "all"] += $2; count[run, "all"]++; if ($2 > worst[run, "all"]) worst[run, "all"] = $2
  }
  function row(s, name) {
    return sprintf("%-30s %7.2f %7.2f   %7.2f %7.2f   %5.2f %5.2f", name,
      sum[1, s] / count[1, s], worst[1, s], sum[2, s] / count[2, s], worst[2, s],
      (sum[2, s] / count[2, s]) / (sum[1, s] / count[1, s]), worst[2, s] / worst[1, s])
  }
  END {
    printf "Showcase, %d frames at 60 fps; milliseconds a frame (mean, worst)\n", count[1, "all"]
    printf "%-30s %-17s %-17s %s\n", "scene", "native baseline", "wasm under node", "ratio"
    for (s in scenes) print row(s, s) | "sort -k1,1n -k1,1"
    close("sort -k1,1n -k1,1")
    print row("all", "whole showcase")
  }
EOF
