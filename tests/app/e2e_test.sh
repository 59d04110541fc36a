#!/usr/bin/env bash
# End-to-end tests of the velmor program, the way a viewer uses it: a real
# window on a virtual X display (Xvfb), clicks and key presses from xdotool,
# SDL's dummy audio driver instead of a sound card.
#
#   e2e_test.sh VELMOR GEN_TEST_DEMO XTOOL
set -uo pipefail

velmor="$(realpath "$1")"
gen_demo="$(realpath "$2")"
xtool="$(realpath "$3")"
source "$(dirname "$0")/e2e_lib.sh"

new_demo() {  # new_demo NAME [module|stream] [--show-infos]
  local folder="$work/$1"
  shift
  mkdir -p "$folder"
  "$gen_demo" "$folder" "$@" || fail "cannot generate the test demo"
  echo "$folder"
}

start_xvfb 24
echo "display $DISPLAY"

# 1. Window, module music: frames, overlay, two screenshots, Escape.
demo="$(new_demo module module --show-infos)"
start_engine "$demo"
if choose_and_go 72; then
  wait_for_window "$engine_title" 30 || fail "module: no engine window"
  wait_for_frames 20 || fail "module: frames never shown"
  [ "$(engine_pixel 233 2)" = "00FFFF" ] || fail "module: no overlay position text"
  first="$(position_text)"
  sleep 1
  [ "$first" != "$(position_text)" ] || fail "module: music position does not advance"
  engine_keys Return
  sleep 0.3
  engine_keys Return
  sleep 0.5
  for n in 1 2; do
    shot="$demo/grab_$n.bmp"
    [ -f "$shot" ] || { fail "module: grab_$n.bmp missing"; continue; }
    [ "$(stat -c %s "$shot")" = 393274 ] || fail "grab_$n.bmp is not 393274 bytes"
    [ "$(head -c 2 "$shot")" = "BM" ] || fail "grab_$n.bmp header"
    [ "$(od -An -tu4 -j10 -N4 "$shot" | tr -d ' ')" = 58 ] || fail "grab_$n.bmp pixel offset"
    # Top row, column 233 (green bar): the overlay's cyan is not in the file.
    blue="$(od -An -tu1 -j$((58 + 253 * 1536 + 233 * 3)) -N1 "$shot" | tr -d ' ')"
    [ "$blue" = 0 ] || fail "grab_$n.bmp holds the overlay"
  done
  [ -f "$demo/grab_3.bmp" ] && fail "module: a third screenshot"
  engine_keys a space
  sleep 0.3
  kill -0 "$engine_pid" 2>/dev/null || fail "module: another key ended the demo"
  engine_keys Escape
  wait_for_exit 10
  [ "$exit_code" = 0 ] || fail "module: Escape exit code $exit_code"
fi

# 2. The close box ends the program before any engine window exists.
demo="$(new_demo closebox module)"
start_engine "$demo"
watched="$engine_pid"
(while kill -0 "$watched" 2>/dev/null; do
  if "$xtool" exists "$engine_title"; then touch "$work/engine-window-seen"; fi
  sleep 0.05
done) &
watcher=$!
if wait_for_dialog "close box" && press_dialog 190 8; then
  wait_for_exit 10
  [ "$exit_code" = 0 ] || fail "close box: exit code $exit_code"
else
  wait_for_exit 1
fi
wait "$watcher"
[ -f "$work/engine-window-seen" ] && fail "close box: an engine window was created"

# 3. A missing script: the message box, then exit code 9999 (15 in a shell).
demo="$(new_demo noscript module)"
sed -i 's/^FileName=demo.vlm/FileName=absent.vlm/' "$demo/Engine.ini"
start_engine "$demo"
if choose_and_go 72; then
  wait_for_window "FATAL ERROR" 15 || fail "missing script: no message box"
  "$xtool" close "FATAL ERROR"
  wait_for_exit 10
  [ "$exit_code" = 15 ] || fail "missing script: exit code $exit_code"
  grep -q "Script non trouvé!!" "$demo/stderr" || fail "missing script: message not on standard error"
fi

# 4. Stream music, Escape during the start-image wait is consumed, then a
#    close request ends the demo with 0.
demo="$(new_demo stream stream --show-infos)"
start_engine "$demo"
if choose_and_go 72; then
  wait_for_window "$engine_title" 30 || fail "stream: no engine window"
  sleep 0.5
  engine_keys Escape
  wait_for_frames 20 || fail "stream: frames never shown (or Escape during the wait ended the demo)"
  first="$(position_text)"
  sleep 1
  [ "$first" != "$(position_text)" ] || fail "stream: music position does not advance"
  "$xtool" close "$engine_title" || fail "stream: no window to close"
  wait_for_exit 10
  [ "$exit_code" = 0 ] || fail "stream: close request exit code $exit_code"
fi

# 5. Full screen 512 x 384 (the preset, taken with Enter): on the
#    1024 x 768 screen the frame is scaled 2 x, at rows 128 to 639, black
#    above and below.
demo="$(new_demo fullscreen module)"
start_engine "$demo"
if wait_for_dialog "full screen" && enter_dialog; then
  wait_for_window "$engine_title" 30 || fail "full screen: no engine window"
  ok=0
  for _ in $(seq 200); do
    if is_grey "$("$xtool" pixel 40 300)"; then ok=1; break; fi
    sleep 0.1
  done
  [ "$ok" = 1 ] || fail "full screen: frame not at its place"
  [ "$("$xtool" pixel 40 100)" = 000000 ] || fail "full screen: top bar not black"
  [ "$("$xtool" pixel 40 700)" = 000000 ] || fail "full screen: bottom bar not black"
  xdotool key Escape
  wait_for_exit 10
  [ "$exit_code" = 0 ] || fail "full screen: exit code $exit_code"
else
  wait_for_exit 1
fi

# 6. A 16-bit desktop is refused with the engine's message.
stop_xvfb
start_xvfb 16
demo="$(new_demo depth16 module)"
start_engine "$demo"
if choose_and_go 72; then
  wait_for_window "FATAL ERROR" 15 || fail "16 bits: no message box"
  "$xtool" close "FATAL ERROR"
  wait_for_exit 10
  [ "$exit_code" = 15 ] || fail "16 bits: exit code $exit_code"
  grep -q "Configurez l'affichage du Bureau en une résolution 32 Bits" "$demo/stderr" || fail "16 bits: message"
fi
stop_xvfb

# 7. Without a display: the message on standard error only, no waiting.
demo="$(new_demo nodisplay module)"
(cd "$demo" && env -u DISPLAY SDL_AUDIODRIVER=dummy timeout 20 "$velmor" >"$demo/stdout" 2>"$demo/stderr")
exit_code=$?
[ "$exit_code" = 15 ] || fail "no display: exit code $exit_code"
grep -q "FATAL ERROR" "$demo/stderr" || fail "no display: no message on standard error"

if [ "$failures" -gt 0 ]; then
  echo "$failures end-to-end check(s) failed"
  exit 1
fi
echo "all end-to-end checks passed"
