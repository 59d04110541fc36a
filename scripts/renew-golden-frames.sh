#!/usr/bin/env bash
# Renews the showcase's golden frame checksums and the hashes of its whole
# run after a deliberate change of pixels (a new effect, a changed script or
# content). Review the frames before committing the new values.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build > /dev/null
times=2,6,10,17,24,28,34,38,41,47,51,56,60,65,72,76,79,86,93
golden=tests/showcase/golden_frames.txt
{
  echo "# Showcase frames: demo time (s) and pixel checksum, rendered with"
  echo "#   velmor-render --script demo.vlm --bpm 125 --checksums"
  echo "# Renew with scripts/renew-golden-frames.sh."
  (cd demo && ../build/velmor-render --script demo.vlm --bpm 125 --times "$times" --checksums)
} > "$golden"
echo "Wrote $(grep -vc '^#' "$golden") checksums to $golden"
# The whole run, rendered at this processor's own level.
VELMOR_RENEW_GOLDEN_RUN=1 build/tests/velmor_tests --gtest_filter='Levels/ShowcaseWholeRun.*' > /dev/null
echo "Wrote $(grep -vc '^#' tests/showcase/golden_run.txt) pattern hashes to tests/showcase/golden_run.txt"
