#!/usr/bin/env bash
# Sets up, builds and runs every test twice: a normal build, then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer (halting on error).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
scripts/build.sh build-sanitize -DVELMOR_SANITIZE=ON
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)")
