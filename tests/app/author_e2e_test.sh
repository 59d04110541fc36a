#!/usr/bin/env bash
# End-to-end tests of the velmor command line and its author mode under
# Xvfb: --help and --version, a demo folder given on the command line, and
# the author mode's reload, broken scripts, pause and seek.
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

# 3. Author mode.
demo="$work/author"
mkdir -p "$demo"
"$gen_demo" "$demo" module || fail "cannot generate the test demo"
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
engine_keys Tab
sleep 0.5
"$xtool" findtext "$wx" "$wy" 512 256 "$warning_text" && fail "author: Tab does not hide the findings"
"$xtool" findtext "$wx" "$wy" 512 12 "warnings" || fail "author: the counts are not shown with the list hidden"
engine_keys Tab
sleep 0.5
"$xtool" findtext "$wx" "$wy" 512 256 "$warning_text" || fail "author: Tab does not show the findings again"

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
engine_keys Escape
wait_for_exit 20
[ "$exit_code" = 0 ] || fail "author: exit code $exit_code"
stop_xvfb

if [ "$failures" -gt 0 ]; then
  echo "$failures end-to-end check(s) failed"
  exit 1
fi
echo "all author end-to-end checks passed"
