# Shared by the end-to-end tests: Xvfb, the engine process, the start-up
# dialog and the engine window. The sourcing script sets velmor and xtool.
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
  # A display number picked at random among free ones, so that a test never
  # reuses the display another test has just closed.
  local number
  for number in $(shuf -i 100-899 -n 50); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || break
  done
  # -noreset: by default the server resets whenever its last client leaves
  # (between two polls, or two engines), and a connection made during the
  # reset fails: the engine then finds no display.
  Xvfb ":$number" -screen 0 "1024x768x$1" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$number"
  # Wait until the server takes connections: up to 30 s, as for windows,
  # since a loaded machine (the unit tests run beside this one) can take
  # longer than a few seconds to start it.
  for _ in $(seq 300); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY took no connections within 30 s" >&2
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
  engine_folder="$1"
}

# wait_for_exit SECONDS: sets exit_code (as a shell sees it), or "timeout".
wait_for_exit() {
  [ -n "$engine_pid" ] || return 0  # already waited for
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

# wait_for_dialog WHAT: true once the start-up dialog is up; otherwise a
# failure for WHAT that says whether the engine still runs and what it
# wrote on standard error.
wait_for_dialog() {
  wait_for_window "$dialog_title" 30 && return 0
  local state="still running"
  if ! kill -0 "$engine_pid" 2>/dev/null; then
    wait_for_exit 1
    state="ended with exit code $exit_code"
  fi
  fail "$1: no start-up dialog (engine $state; standard error: $(head -c 400 "$engine_folder/stderr" 2>/dev/null))"
  return 1
}

# choose_and_go MARK_Y: picks the choice on that mark's row (its mark turns
# pale cyan), then "GO!".
choose_and_go() {
  wait_for_dialog "choice at row $1" || return 1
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

