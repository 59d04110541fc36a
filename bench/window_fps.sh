#!/usr/bin/env bash
# Frame rate of the velmor program in a window under Xvfb, next to the
# headless renderer's frame rate for the same demo: how much presenting
# frames and handling events add to each frame.
#
#   bench/window_fps.sh [BUILD_DIR] [DEMO_DIR] [SECONDS]
#
# The engine's rate is read from its own overlay (ShowInfos is switched on
# in a copy of the demo folder); the headless rate times velmor-render over
# the same stretch of demo time with as many frames.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
demo="$(realpath "${2:-demo}")"
seconds="${3:-20}"
velmor="$build/velmor"
render="$build/velmor-render"
xtool="$build/tests/velmor-xtool"
title="Velmor Demo Engine V0.9beta :)"

work="$(mktemp -d /tmp/velmor-fps-XXXXXX)"
xvfb_pid=""
engine_pid=""
cleanup() {
  if [ -n "$engine_pid" ]; then kill "$engine_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$demo" "$work/demo"
sed -i 's/^ShowInfos.*$/ShowInfos = 1/' "$work/demo/Engine.ini"
grep -q '^ShowInfos' "$work/demo/Engine.ini" || sed -i 's/^\[OPTIONS\]$/[OPTIONS]\nShowInfos = 1/' "$work/demo/Engine.ini"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

(cd "$work/demo" && exec env SDL_AUDIODRIVER=dummy "$velmor" >/dev/null 2>&1) &
engine_pid=$!
for _ in $(seq 100); do "$xtool" exists "Velmor start-up" && break; sleep 0.1; done
read -r x y _ < <("$xtool" geometry "Velmor start-up")
xdotool mousemove $((x + 60)) $((y + 72)) click 1
sleep 0.2
xdotool mousemove $((x + 164)) $((y + 101)) click 1
for _ in $(seq 100); do "$xtool" exists "$title" && break; sleep 0.1; done
sleep 5  # start image and fade
read -r wx wy _ < <("$xtool" geometry "$title")

# Each overlay reading is the rate over the last 11 frames; average many.
samples=()
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  text="$("$xtool" readtext "$wx" "$wy" 7)"
  value="$(echo "$text" | tr -d '[] ' )"
  if [[ "$value" =~ ^[0-9]+\.?[0-9]*$ ]]; then samples+=("$value"); fi
  sleep 0.25
done
xdotool mousemove $((wx + 100)) $((wy + 100)) key Escape
wait "$engine_pid" || true
engine_pid=""
[ ${#samples[@]} -gt 0 ] || { echo "no frame-rate reading from the overlay"; exit 1; }
window_fps="$(printf '%s\n' "${samples[@]}" | awk '{ s += $1 } END { printf "%.1f", s / NR }')"

# Headless: the same stretch of the demo (its first SECONDS + 1 seconds,
# where the overlay was read), as many frames as the window drew there.
# Loading is timed on its own and taken out.
frames=$(awk -v f="$window_fps" -v s="$seconds" 'BEGIN { n = int(f * (s + 1)); if (n < 200) n = 200; print n }')
rate=$(awk -v n="$frames" -v s="$seconds" 'BEGIN { printf "%.3f", n / (s + 1) }')
cd "$work/demo"
start=$(date +%s.%N)
"$render" --ini Engine.ini --fps "$rate" --frames 1 >/dev/null
load_end=$(date +%s.%N)
"$render" --ini Engine.ini --fps "$rate" --frames "$((frames + 1))" >/dev/null
run_end=$(date +%s.%N)
headless_fps=$(awk -v a="$start" -v b="$load_end" -v c="$run_end" -v n="$frames" \
  'BEGIN { printf "%.1f", n / ((c - b) - (b - a)) }')

awk -v w="$window_fps" -v h="$headless_fps" -v n="${#samples[@]}" 'BEGIN {
  wt = 1000 / w; ht = 1000 / h; over = wt - ht
  printf "engine in a 512 x 256 window under Xvfb: %.1f frames/s (%.3f ms per frame, %d overlay readings)\n", w, wt, n
  printf "velmor-render headless:                  %.1f frames/s (%.3f ms per frame)\n", h, ht
  printf "presenting and events:                   %.3f ms per frame = %.1f %% of the headless frame time\n", over, 100 * over / ht
}'
