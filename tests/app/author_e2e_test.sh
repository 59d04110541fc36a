#!/usr/bin/env bash
# End-to-end tests of the velmor command line and its author mode under
# Xvfb: --help and --version, a demo folder given on the command line, the
# author mode's reload, broken scripts, pause and seek, and its timeline:
# scrubbing, a loop range and a tracker step set with the mouse.
#
#   author_e2e_test.sh VELMOR GEN_TEST_DEMO XTOOL
set -uo pipefail

velmor="$(realpath "$1")"
gen_demo="$(realpath "$2")"
xtool="$(realpath "$3")"
source "$(dirname "$0")/e2e_lib.sh"

# 1. The command line alone.
"$velmor" --help >"$work/help" 2>&1 || fail "--help: exit code $?"
grep -q "DEMO_FOLDER" "$work/help" || fail "--help: no usage"
grep -q -- "--author" "$work/help" || fail "--help: no --author"
[ "$("$velmor" --version)" = "velmor (Velmor Demo Engine) 0.9beta" ] || fail "--version"
"$velmor" "$work/nowhere" 2>"$work/nowhere.err"
[ $? = 1 ] || fail "a missing demo folder: exit code"
grep -q "cannot open the demo folder" "$work/nowhere.err" || fail "a missing demo folder: message"

start_xvfb 24
echo "display $DISPLAY"

# 2. velmor DEMO_FOLDER plays that folder's demo from anywhere.
demo="$work/folder"
mkdir -p "$demo"
"$gen_demo" "$demo" module || fail "cannot generate the test demo"
(cd "$work" && exec env SDL_AUDIODRIVER=dummy "$velmor" "$demo" >"$demo/stdout" 2>"$demo/stderr") &
engine_pid=$!
engine_folder="$demo"
if choose_and_go 72; then
  wait_for_window "$engine_title" 30 || fail "folder: no engine window"
  wait_for_frames 20 || fail "folder: frames never shown"
  engine_keys Escape
  wait_for_exit 20
  [ "$exit_code" = 0 ] || fail "folder: exit code $exit_code"
fi

# 3. Author mode. Its title says where the demo stands, so the window is
# found by the title's beginning.
engine_title="velmor — *"
demo="$work/author"
mkdir -p "$demo"
"$gen_demo" "$demo" module || fail "cannot generate the test demo"
# A tracker table that the fader reads as its level: all steps 0 to begin with.
sed -i "s/^VLM_FnctSin lvl .*/&\nVLM_FnctTracker bright 0 1 0 $(printf '0%.0s' $(seq 64))/" "$demo/demo.vlm"
log="$demo/stderr"
(cd "$work" && exec env SDL_AUDIODRIVER=dummy "$velmor" --author "$demo" >"$demo/stdout" 2>"$log") &
engine_pid=$!
engine_folder="$demo"

# The last status line reported with this word ("seek", "paused", ...).
status_of() { grep "velmor: $1:" "$log" | tail -1; }
time_of() { status_of "$1" | sed -n 's/.*: t \([0-9.]*\) s.*/\1/p'; }
wait_for_log() {  # wait_for_log PATTERN SECONDS COUNT: COUNT lines match
  for _ in $(seq $(($2 * 10))); do
    [ "$(grep -c "$1" "$log")" -ge "$3" ] && return 0
    sleep 0.1
  done
  return 1
}
overlay_text() {  # the status line and the findings below it, as pixels
  read -r x y _ < <("$xtool" geometry "$engine_title")
  "$xtool" capture "$work/overlay.png" "$x" "$y" 512 40 && md5sum <"$work/overlay.png"
}

wait_for_window "$engine_title" 15 || fail "author: no window at once"
"$xtool" exists "$dialog_title" && fail "author: the start-up dialog shows"
wait_for_frames 20 || fail "author: frames never shown"
sleep 1
engine_keys space
wait_for_log "velmor: paused:" 10 1 || fail "author: Space does not pause"
paused_at="$(time_of paused)"
first="$(overlay_text)"
sleep 1
[ "$first" = "$(overlay_text)" ] || fail "author: the time shown moves while paused"
engine_keys Return
sleep 0.5
engine_keys Return
sleep 0.5
cmp -s "$demo/grab_1.bmp" "$demo/grab_2.bmp" || fail "author: paused, two screenshots differ"

# A saved change shows at once, at the same time.
sed -i 's/^fd OUT lvl on on$/fd OUT on on on/' "$demo/demo.vlm"
wait_for_log "velmor: reloaded at" 5 1 || fail "author: no reload after a save"
engine_keys Return
sleep 0.5
[ -f "$demo/grab_3.bmp" ] || fail "author: no screenshot after the reload"
cmp -s "$demo/grab_2.bmp" "$demo/grab_3.bmp" && fail "author: the screenshot after the change is the same"
changed="$(overlay_text)"

# A broken script: the engine goes on and shows why.
sed -i 's/^cp OUT pic on on$/cpp OUT pic on on/' "$demo/demo.vlm"
wait_for_log "reload failed" 5 1 || fail "author: no failed reload"
grep -q "variable de type FXBOX non définie : cpp" "$log" || fail "author: the finding is not reported"
kill -0 "$engine_pid" 2>/dev/null || fail "author: the engine ended on a broken script"
sleep 0.3
broken="$(overlay_text)"
[ "$broken" != "$changed" ] || fail "author: the finding is not shown"
sed -i 's/^cpp OUT pic on on$/cp OUT pic on on/' "$demo/demo.vlm"
wait_for_log "velmor: reloaded at" 5 2 || fail "author: the fixed script does not reload"
sleep 0.3
[ "$(overlay_text)" = "$changed" ] || fail "author: the finding stays after the fix"

# A good load shows the checker's warnings too, in a font that has every
# character of a keyword: underscore, backquotes, brackets, colon.
sed -i 's/^\[\/VLM_Fonction\]$/VLM_FnctTime late 1\n[\/VLM_Fonction]/' "$demo/demo.vlm"
wait_for_log "velmor: reloaded at" 5 3 || fail "author: no reload after adding a function"
sleep 0.5
read -r wx wy _ < <("$xtool" geometry "$engine_title")
warning_text='`late` (VLM_FnctTime): start and offset are missing'
"$xtool" findtext "$wx" "$wy" 512 256 "$warning_text" || fail "author: the warning is not shown readably"
"$xtool" capture "$work/warning.png" "$wx" "$wy" 512 256
engine_keys f
sleep 0.5
"$xtool" findtext "$wx" "$wy" 512 256 "$warning_text" && fail "author: F does not hide the findings"
"$xtool" findtext "$wx" "$wy" 512 12 "warnings" || fail "author: the counts are not shown with the list hidden"
engine_keys f
sleep 0.5
"$xtool" findtext "$wx" "$wy" 512 256 "$warning_text" || fail "author: F does not show the findings again"

# Seeking while paused: Right 1 s, Shift+Right 10 s, Left back, Home.
expect_time() {  # expect_time KEY EXPECTED COUNT
  engine_keys "$1"
  wait_for_log "velmor: seek:" 15 "$3" || { fail "author: $1 does not seek"; return; }
  local shown
  shown="$(time_of seek)"
  awk -v a="$shown" -v b="$2" 'BEGIN { exit !(a - b < 0.02 && b - a < 0.02) }' ||
    fail "author: $1 shows t $shown s, not $2 s"
}
expect_time Right "$(awk -v t="$paused_at" 'BEGIN { printf "%.2f", t + 1 }')" 1
expect_time shift+Right "$(awk -v t="$paused_at" 'BEGIN { printf "%.2f", t + 11 }')" 2
expect_time Left "$(awk -v t="$paused_at" 'BEGIN { printf "%.2f", t + 10 }')" 3
expect_time Home 0.00 4
engine_keys space
wait_for_log "velmor: resumed:" 10 1 || fail "author: Space does not resume"
sleep 1.5
moving="$(overlay_text)"
sleep 0.5
[ "$moving" != "$(overlay_text)" ] || fail "author: the time shown stands still after resuming"

# 4. The timeline strip below the picture.
title() { "$xtool" title "$engine_title"; }
title_time() {  # the title's MM:SS.cc in seconds
  title | sed -n 's/^velmor — [^—]* — \([0-9]*\):\([0-9.]*\) — .*/\1 \2/p' | awk '{ printf "%.2f", $1 * 60 + $2 }'
}
strip_top=256
read -r _ _ width height < <("$xtool" geometry "$engine_title")
[ "$width" = 512 ] || fail "timeline: the window is $width pixels wide, not 512"
[ "$height" -gt 256 ] || fail "timeline: the window does not grow to hold the strip ($height rows)"
title | grep -q "^velmor — author — [0-9][0-9]:[0-9][0-9]\.[0-9][0-9] — [0-9]*:[0-9][0-9]" ||
  fail "timeline: the title reads '$(title)'"
drag() {  # drag X0 X1 [shift]: a drag in the lanes of the strip
  read -r x y _ < <("$xtool" geometry "$engine_title")
  local row=$((y + strip_top + 150))
  xdotool mousemove $((x + $1)) "$row"
  [ "${3:-}" = shift ] && xdotool keydown shift
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove $((x + ($1 + $2) / 2)) "$row"
  sleep 0.2
  xdotool mousemove $((x + $2)) "$row"
  sleep 0.2
  xdotool mouseup 1
  [ "${3:-}" = shift ] && xdotool keyup shift
  sleep 0.5
}
# The fader's level from now on comes from the tracker table.
sed -i 's/^fd OUT on on on$/fd OUT bright on on/' "$demo/demo.vlm"
wait_for_log "velmor: reloaded at" 5 3 || fail "timeline: no reload after the fader's change"
# Paused, a drag moves the time to the point under the mouse.
engine_keys space
wait_for_log "velmor: paused:" 10 2 || fail "timeline: Space does not pause"
drag 40 256
half="$(title_time)"
drag 256 384
three_quarters="$(title_time)"
awk -v a="$half" -v b="$three_quarters" 'BEGIN { exit !(a > 0 && b / a > 1.4 && b / a < 1.6) }' ||
  fail "timeline: dragging to the middle and to three quarters shows $half s and $three_quarters s"
title | grep -q " — paused" || fail "timeline: the title does not say paused: $(title)"

# Shift+drag selects a loop range; playing stays inside it.
drag 128 192 shift
title | grep -q " — loop " || fail "timeline: the title shows no loop: $(title)"
range="$(title | sed -n 's/.* — loop \([0-9]*\):\([0-9.]*\)–\([0-9]*\):\([0-9.]*\).*/\1 \2 \3 \4/p')"
loop_start="$(echo "$range" | awk '{ printf "%.2f", $1 * 60 + $2 }')"
loop_end="$(echo "$range" | awk '{ printf "%.2f", $3 * 60 + $4 }')"
engine_keys space
outside=0
for _ in $(seq 30); do
  t="$(title_time)"
  awk -v t="$t" -v a="$loop_start" -v b="$loop_end" 'BEGIN { exit !(t >= a && t <= b) }' || outside=$((outside + 1))
  sleep 0.1
done
[ "$outside" = 0 ] || fail "timeline: the time left the loop $loop_start–$loop_end s $outside times"
grep -q "velmor: loop " "$log" || fail "timeline: no loop reported"
# A Shift+click clears it.
drag 300 300 shift
title | grep -q " — loop " && fail "timeline: a Shift+click does not clear the loop"

# A tracker step set with the mouse is written into the script and shows.
engine_keys space
wait_for_log "velmor: paused:" 10 3 || fail "timeline: Space does not pause again"
engine_keys Tab
sleep 0.3
before="$(md5sum <"$demo/demo.vlm")"
pixel_before="$(engine_pixel 20 100)"
row="$(title | sed -n 's/^velmor — [^—]* — [^—]* — [0-9]*:\([0-9]*\).*/\1/p')"
step=$((10#$row % 64))
read -r x y _ < <("$xtool" geometry "$engine_title")
xdotool mousemove $((x + step * 8 + 3)) $((y + strip_top + 46)) click 1
wait_for_log "velmor: reloaded at" 10 4 || fail "timeline: no reload after a step was set"
[ "$before" != "$(md5sum <"$demo/demo.vlm")" ] || fail "timeline: the script is the same after setting a step"
grep -q "VLM_FnctTracker bright 0 1 0 $(printf '0%.0s' $(seq "$step"))F" "$demo/demo.vlm" ||
  fail "timeline: step $step is not F in: $(grep bright "$demo/demo.vlm")"
step_shown=0
for _ in $(seq 30); do
  [ "$(engine_pixel 20 100)" != "$pixel_before" ] && { step_shown=1; break; }
  sleep 0.1
done
[ "$step_shown" = 1 ] || fail "timeline: the frame is the same after the step was set"
engine_keys ctrl+z
wait_for_log "velmor: reloaded at" 10 5 || fail "timeline: no reload after Ctrl+Z"
[ "$before" = "$(md5sum <"$demo/demo.vlm")" ] || fail "timeline: Ctrl+Z does not restore the script"
"$xtool" capture "$work/author-strip.png" "$x" "$y" 512 "$height"
[ -n "${VELMOR_E2E_KEEP:-}" ] && cp "$work/author-strip.png" "$VELMOR_E2E_KEEP"

engine_keys Escape
wait_for_exit 20
[ "$exit_code" = 0 ] || fail "author: exit code $exit_code"
stop_xvfb

if [ "$failures" -gt 0 ]; then
  echo "$failures end-to-end check(s) failed"
  exit 1
fi
echo "all author end-to-end checks passed"
