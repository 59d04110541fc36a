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
awk -F, '
  # Scenes by pattern (3.84 s each), as the script wires them.
  function scene(t,   p) {
    p = int(t / 3.84)
    if (p <= 1) return "1 voxel fog + logo"
    if (p <= 3) return "2 voxel tunnel + lightning"
    if (p <= 5) return "3 grid tunnel + flash + blur"
    if (p <= 7) return "4 ball + 3D swarm"
    if (p <= 9) return "5 walls + animator + fader"
    if (p <= 11) return "6 twist + sparks + lens"
    if (p <= 13) return "7 ripple + melt + smear"
    if (p <= 15) return "8a knot with streaks"
    if (p <= 17) return "8b torus + sphere"
    if (p <= 19) return "9 explosion"
    if (p <= 21) return "10 wave + jitter"
    if (p <= 23) return "11 stars + streaks + fade"
    return "end"
  }
  NR > 1 {
    total += $2; frames++
    if ($2 > worst) { worst = $2; worstAt = $1 }
    s = scene($1); sum[s] += $2; count[s]++
  }
  END {
    printf "Showcase, %d frames at 60 fps of demo time\n", frames
    printf "  total %.2f s, mean %.2f ms, worst %.2f ms (at %.2f s)\n", total / 1000, total / frames, worst, worstAt
    for (s in sum) printf "%.3f %s\n", sum[s] / count[s], s | "sort -rn | head -3 | awk '\''{ t = $1; $1 = \"\"; printf \"  %-32s %.2f ms a frame\\n\", $0, t }'\''"
  }' "$timing"
