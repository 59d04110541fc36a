#!/usr/bin/env bash
# Sets up, builds and runs every test twice: a normal build, then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer (halting on error).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The folders' include rules and the kernels' shape first: a second, no build
# needed.
scripts/check-includes.sh
scripts/check-kernels.sh

scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")

# The whole showcase once more at the baseline level, on an emulated
# processor with neither FMA nor AVX: every frame must keep its golden
# checksum there too. (Only the baseline: qemu's AVX2 is not to be trusted.)
if command -v qemu-x86_64 > /dev/null; then
  VELMOR_TEST_RENDER_PREFIX="qemu-x86_64 -cpu Nehalem" build/tests/velmor_tests \
    --gtest_filter='Levels/ShowcaseWholeRun.EveryFrameKeepsItsChecksum/baseline'
fi

# The web build: velmor-render.js under node must render every frame of the
# showcase's whole run, and the golden frames, with the native checksums.
# Without emscripten or node the tests say so and are skipped, never passed.
if ! command -v emcc > /dev/null; then
  echo "SKIPPED web tests: emscripten (emcc) is not installed; scripts/setup.sh installs it"
elif ! command -v node > /dev/null; then
  echo "SKIPPED web tests: node is not installed; scripts/setup.sh installs it"
else
  scripts/build-web.sh
  VELMOR_TEST_RENDER_PREFIX=node VELMOR_TEST_RENDER_PROGRAM="$PWD/build-web/velmor-render.js" build/tests/velmor_tests \
    --gtest_filter='Showcase.GoldenFramesKeepTheirChecksums:Levels/ShowcaseWholeRun.EveryFrameKeepsItsChecksum/baseline'
fi

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
scripts/build.sh build-sanitize -DVELMOR_SANITIZE=ON
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)")
