#!/usr/bin/env bash
# Headless render time of the whole showcase at 60 frames per second of demo
# time: total seconds, mean and worst frame, and the three most expensive
# scenes (by mean frame time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build > /dev/null
timing=$(mktemp)
trap 'rm -f "$timing"' EXIT
(cd demo && ../build/velmor-render --script demo.vlm --bpm 125 --fps 60 --frames 5530 --timing "$timing")
awk -F, -f bench/showcase_scenes.awk -f /dev/stdin "$timing" <<'EOF'
  NR > 1 {
    total += $2; frames++
    if ($2 > worst) { worst = $2; worstAt = $1 }
    s = scene($1); sum[s] += $2; count[s]++
  }
  END {
    printf "Showcase, %d frames at 60 fps of demo time\n", frames
    printf "  total %.2f s, mean %.2f ms, worst %.2f ms (at %.2f s)\n", total / 1000, total / frames, worst, worstAt
    for (s in sum) printf "%.3f %s\n", sum[s] / count[s], s | "sort -rn | head -3 | awk '{ t = $1; $1 = \"\"; printf \"  %-32s %.2f ms a frame\\n\", $0, t }'"
  }
EOF
