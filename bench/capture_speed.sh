#!/usr/bin/env bash
# Capture speed of the whole showcase, as the ratio demo length / capture
# time (above 1: faster than real time): at the defaults (60 fps, scale 2,
# H.264 in MP4) and with --lossless --scale 1 (H.264 in RGB at quantizer 0, Matroska).
#   bench/capture_speed.sh                    both
#   bench/capture_speed.sh PRESET...          also the defaults at these libx264 presets
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build > /dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# capture NAME ARGS...: one line with the ratio, the times and the file size.
# The processor time (user + system, all threads) says what a busy machine
# hides: on two idle cores the wall time tends to about half of it.
capture() {
  local name="$1"
  shift
  /usr/bin/time -f "cpu %U %S" -o "$out/time" build/velmor-capture demo "$@" 2>"$out/log" || { cat "$out/log"; exit 1; }
  # "velmor-capture: wrote FILE: N frames, V s of video in C s"
  tr '\r' '\n' <"$out/log" | cat - "$out/time" | awk -v name="$name" -v size="$(du -m "$out"/capture.* | cut -f1)" '
    / wrote / { video = $(NF - 6); took = $(NF - 1) }
    /^cpu / { cpu = $2 + $3 }
    END { printf "%-36s %6.2f  (%.1f s of video in %.1f s; %.1f s of processor time, ratio %.2f; %s MB)\n",
                 name, video / took, video, took, cpu, video / cpu, size }'
  rm -f "$out"/capture.*
}

echo "Capture of the whole showcase: demo length / capture time"
capture "defaults (H.264, scale 2)" --out "$out/capture.mp4"
capture "--lossless --scale 1 (H.264 RGB)" --lossless --scale 1 --out "$out/capture.mkv"
for preset in "$@"; do
  capture "defaults at --preset $preset" --preset "$preset" --out "$out/capture.mp4"
done
