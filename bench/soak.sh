#!/usr/bin/env bash
# Soak run of the showcase: headless, 40 loops of its 5530 frames at 60 fps
# (an hour of frames), the script loaded again every ten loops, resident
# memory printed after each loop. Passes when the memory after the first
# loop stays within 1 MiB.
#   bench/soak.sh [LOOPS]
set -euo pipefail
cd "$(dirname "$0")/.."
loops="${1:-40}"
scripts/build.sh build > /dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd demo && ../build/bench/velmor-soak --script demo.vlm --bpm 125 --fps 60 --frames-per-loop 5530 \
   --loops "$loops" --reload-every 10) | tee "$log"
awk '
  /^loop / { for (i = 1; i <= NF; i++) if ($i == "resident") kib = $(i + 1)
             n++; if (n == 1) { first = kib; low = kib; high = kib }
             if (kib < low) low = kib; if (kib > high) high = kib }
  END {
    printf "after loop 1: %d KiB; later loops %d to %d KiB (spread %d KiB)\n", first, low, high, high - low
    if (high - low > 1024) { print "FAIL: resident memory moved by more than 1 MiB"; exit 1 }
    print "PASS: resident memory flat within 1 MiB"
  }' "$log"
