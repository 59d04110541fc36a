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
engine_title="Velmor Demo Engine V0.9beta :)"
dialog_title="Velmor start-up"

work="$(mktemp -d /tmp/velmor-e2e-XXXXXX)"
xvfb_pid=""
engine_pid=""
cleanup() {
  if [ -n "$engine_pid" ] && kill -0 "$engine_pid" 2>/dev/null; then kill "$engine_pid"; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Starts Xvfb on a free display number: start_xvfb DEPTH
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "1024x768x$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$work/display")"
}

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  rm -f "$work/display"
}

# wait_for_window NAME SECONDS: true once a window of that name exists.
wait_for_window() {
  local tries=$(($2 * 10))
  for _ in $(seq "$tries"); do
    "$xtool" exists "$1" && return 0
    sleep 0.1
  done
  return 1
}

# In a sanitizer build, leak reports would only list what D-Bus and X11,
# loaded by SDL, keep until the process ends; other checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

# Starts the engine in folder $1 (standard error kept in $1/stderr).
start_engine() {
  (cd "$1" && exec env SDL_AUDIODRIVER=dummy "$velmor" >"$1/stdout" 2>"$1/stderr") &
  engine_pid=$!
}

# wait_for_exit SECONDS: sets exit_code (as a shell sees it), or "timeout".
wait_for_exit() {
  local tries=$(($1 * 10))
  for _ in $(seq "$tries"); do
    if ! kill -0 "$engine_pid" 2>/dev/null; then
      wait "$engine_pid"
      exit_code=$?
      engine_pid=""
      return 0
    fi
    sleep 0.1
  done
  exit_code="timeout"
  kill "$engine_pid" 2>/dev/null
  wait "$engine_pid" 2>/dev/null
  engine_pid=""
}

# click_dialog DX DY: a click at that client pixel of the start-up dialog.
click_dialog() {
  read -r x y _ < <("$xtool" geometry "$dialog_title")
  xdotool mousemove $((x + $1)) $((y + $2)) click 1
}

is_pale_cyan() {  # red 200, green and blue 255, within a 16-bit display's steps
  local p="$1"
  [ $((16#${p:0:2})) -ge 192 ] && [ $((16#${p:0:2})) -le 208 ] && [ $((16#${p:2:2})) -ge 248 ] &&
    [ $((16#${p:4:2})) -ge 248 ]
}

dialog_pixel() {
  read -r x y _ < <("$xtool" geometry "$dialog_title")
  "$xtool" pixel $((x + $1)) $((y + $2))
}

# press_dialog DX DY: clicks there until the dialog is gone (a click that
# reaches a window not yet shown is lost, so it is repeated).
press_dialog() {
  for _ in $(seq 10); do
    click_dialog "$1" "$2"
    for _ in $(seq 20); do
      "$xtool" exists "$dialog_title" || return 0
      sleep 0.1
    done
  done
  fail "the dialog does not take the click at $1, $2"
  return 1
}

# enter_dialog: presses Enter over the dialog until it is gone.
enter_dialog() {
  for _ in $(seq 10); do
    read -r x y _ < <("$xtool" geometry "$dialog_title")
    xdotool mousemove $((x + 100)) $((y + 60)) key Return
    for _ in $(seq 20); do
      "$xtool" exists "$dialog_title" || return 0
      sleep 0.1
    done
  done
  fail "Enter does not press GO!"
  return 1
}

# choose_and_go MARK_Y: picks the choice on that mark's row (its mark turns
# pale cyan), then "GO!".
choose_and_go() {
  wait_for_window "$dialog_title" 10 || { fail "no start-up dialog"; return 1; }
  local chosen=0
  for _ in $(seq 20); do
    click_dialog 60 "$1"
    sleep 0.2
    if is_pale_cyan "$(dialog_pixel 34 "$1")"; then chosen=1; break; fi
  done
  [ "$chosen" = 1 ] || { fail "the choice at row $1 is not marked"; return 1; }
  press_dialog 164 101
}

# engine_pixel X Y: the engine window's client pixel (RRGGBB).
engine_pixel() {
  read -r x y _ < <("$xtool" geometry "$engine_title")
  "$xtool" pixel $((x + $1)) $((y + $2))
}

is_grey() {  # RRGGBB with three equal, non-zero channels
  local p="$1"
  [ "${p:0:2}" = "${p:2:2}" ] && [ "${p:2:2}" = "${p:4:2}" ] && [ "$p" != "000000" ]
}

# wait_for_frames SECONDS: true once the demo's frames are shown (the grey
# first colour bar; the start image is red there, the fade black).
wait_for_frames() {
  local tries=$(($1 * 10))
  for _ in $(seq "$tries"); do
    if is_grey "$(engine_pixel 20 100 2>/dev/null)"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The overlay's position text, as pixels, to see it change.
position_text() {
  read -r x y _ < <("$xtool" geometry "$engine_title")
  "$xtool" capture "$work/position.png" $((x + 230)) "$y" 96 18 && md5sum <"$work/position.png"
}

engine_keys() {
  read -r x y _ < <("$xtool" geometry "$engine_title")
  xdotool mousemove $((x + 100)) $((y + 100))
  xdotool key "$@"
}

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
  wait_for_window "$engine_title" 10 || fail "module: no engine window"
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
if wait_for_window "$dialog_title" 10 && press_dialog 190 8; then
  wait_for_exit 10
  [ "$exit_code" = 0 ] || fail "close box: exit code $exit_code"
else
  fail "close box: no dialog"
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
  wait_for_window "$engine_title" 10 || fail "stream: no engine window"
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
if wait_for_window "$dialog_title" 10 && enter_dialog; then
  wait_for_window "$engine_title" 10 || fail "full screen: no engine window"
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
