#!/usr/bin/env bash
# The bundled showcase in a real window under Xvfb, with its module and with
# its stream: ten seconds of demo each, then Escape ends it with exit code 0.
#
#   showcase_window_test.sh VELMOR XTOOL MODULE_TO_STREAM DEMO_FOLDER
set -uo pipefail

velmor="$(realpath "$1")"
xtool="$(realpath "$2")"
module_to_stream="$(realpath "$3")"
demo_source="$(realpath "$4")"
source "$(dirname "$0")/e2e_lib.sh"

# A folder of links to the demo's files whose Engine.ini is the given one.
demo_folder() {  # demo_folder NAME INI
  local folder="$work/$1"
  mkdir -p "$folder"
  for file in "$demo_source"/*; do ln -s "$file" "$folder/"; done
  rm "$folder/Engine.ini"
  ln -s "$demo_source/$2" "$folder/Engine.ini"
  echo "$folder"
}

# shows_frames_for SECONDS KIND: some pixel of the window is seen not
# black in every second for that long, and the engine keeps running.
shows_frames_for() {
  local second
  for second in $(seq "$1"); do
    local seen=0
    for point in "40 40" "256 128" "470 60" "100 220" "400 200"; do
      # shellcheck disable=SC2086
      if [ "$(engine_pixel $point 2>/dev/null)" != 000000 ]; then seen=1; fi
      sleep 0.2
    done
    kill -0 "$engine_pid" 2>/dev/null || { fail "$2: the engine ended after $second s"; return 1; }
    [ "$seen" = 1 ] || { fail "$2: black screen in second $second"; return 1; }
  done
}

start_xvfb 24
echo "display $DISPLAY"

module_demo="$(demo_folder module Engine.ini)"
stream_demo="$(demo_folder stream Engine.stream.ini)"
rm -f "$stream_demo/showcase.flac"
"$module_to_stream" "$demo_source/showcase.mod" "$stream_demo/showcase.flac" || fail "cannot render the stream"

for kind in module stream; do
  folder="${kind}_demo"
  folder="${!folder}"
  start_engine "$folder"
  if choose_and_go 72; then
    wait_for_window "$engine_title" 20 || fail "$kind: no engine window"
    # Three seconds of start image and the fade, then ten seconds of demo.
    sleep 4
    shows_frames_for 10 "$kind"
    engine_keys Escape
    wait_for_exit 15
    [ "$exit_code" = 0 ] || fail "$kind: Escape exit code $exit_code"
    [ -s "$folder/stderr" ] && fail "$kind: messages on standard error: $(head -c 300 "$folder/stderr")"
  fi
done
stop_xvfb

if [ "$failures" -gt 0 ]; then
  echo "$failures showcase window check(s) failed"
  exit 1
fi
echo "the showcase played in a window with both music kinds"
