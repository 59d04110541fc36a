#!/usr/bin/env bash
# The showcase in a window under Xvfb, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, with its module, for SECONDS (default 120);
# then Escape. Passes when the engine ends with exit code 0, reports no
# sanitizer error, and no leak that LeakSanitizer reports has a frame in
# this repository's code (SDL, X11 and D-Bus keep some memory until exit).
#   bench/window_soak.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
# Only the two programs it runs.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_SANITIZE=ON > build-sanitize.configure.log 2>&1 &&
  cmake --build build-sanitize -j "$(nproc)" --target velmor velmor-xtool > /dev/null || exit 1
velmor="$PWD/build-sanitize/velmor"
xtool="$PWD/build-sanitize/tests/velmor-xtool"
source_root="$PWD"
source tests/app/e2e_lib.sh
# Leaks reported, but not as the exit code: the report is judged below.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="exitcode=0:report_objects=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

start_xvfb 24
folder="$work/module"
mkdir -p "$folder"
for file in "$source_root"/demo/*; do ln -s "$file" "$folder/"; done
start_engine "$folder"
choose_and_go 72 || exit 1
wait_for_window "$engine_title" 20 || { echo "FAIL: no engine window"; exit 1; }
started=$(date +%s)
while [ $(($(date +%s) - started)) -lt "$seconds" ]; do
  kill -0 "$engine_pid" 2>/dev/null || { echo "FAIL: the engine ended early"; break; }
  sleep 5
done
engine_keys Escape
wait_for_exit 60
echo "exit code after Escape: $exit_code"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
stderr_file="$folder/stderr"
grep -q "ERROR: AddressSanitizer\|runtime error:" "$stderr_file" && fail "sanitizer error: $(grep -m3 'ERROR\|runtime error' "$stderr_file")"
leaks=$(grep -c "^\(Direct\|Indirect\) leak" "$stderr_file")
# A leak is ours when the first frame outside the sanitizer runtimes (the
# code that asked for the memory) is in our files, named .../src/KIND/FILE
# (paths may be relative); a frame of a library SDL loaded and unloaded
# again shows as an unknown module. Each leak is listed with that frame.
cp "$stderr_file" build-sanitize/window_soak.stderr
awk '
  /^(Direct|Indirect) leak/ { head = $0; inLeak = 1; next }
  inLeak && /^ *#[0-9]+ / && !/lib(asan|ubsan|lsan)[.]so|libsanitizer|__interceptor_/ {
    frame = $0; sub(/^ *#[0-9]+ 0x[0-9a-f]+ (in )?/, "", frame)
    print "  " head " <- " frame
    if (frame ~ /src\/(app|boxes|functions|platform|raster|script|timing)\//) ours++
    inLeak = 0
  }
  END { print "leak reports with a frame in our code: " ours + 0 }' "$stderr_file" | tee "$work/leaks"
echo "leak reports: $leaks (engine standard error kept in build-sanitize/window_soak.stderr)"
ours=$(tail -1 "$work/leaks" | grep -o '[0-9]*$')
grep "^SUMMARY" "$stderr_file"
[ "$ours" = 0 ] || { fail "leaks from our code"; grep -A12 "^\(Direct\|Indirect\) leak" "$stderr_file" | head -60; }
[ "$failures" = 0 ] && echo "PASS: ${seconds} s in a window, clean exit, no leak from our code"
exit $((failures > 0))
