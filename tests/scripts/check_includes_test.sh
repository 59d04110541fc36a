#!/usr/bin/env bash
# scripts/check-includes.sh on small trees: a layered tree passes, and each
# kind of wrong include is named with its file and line.
#   check_includes_test.sh PATH_TO_CHECK_INCLUDES
set -uo pipefail
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that keeps every rule: each folder includes only lower layers, a
# header next to its source file by its bare name, and system headers.
make_tree() {
  rm -rf "$work/tree" && mkdir -p "$work/tree/src"
  cd "$work/tree/src" || exit 1
  mkdir -p base raster script boxes/image platform/sdl app
  printf '#pragma once\n' > base/messages.h
  printf '#pragma once\n#include <cstdint>\n#include "base/messages.h"\n' > raster/surface.h
  printf '#pragma once\n#include "raster/surface.h"\n' > script/box.h
  printf '#pragma once\n#include "script/box.h"\n' > boxes/image/fader.h
  printf '#include "fader.h"\n#include <vector>\n' > boxes/image/fader.cpp
  printf '#pragma once\n#include "raster/surface.h"\n' > platform/sdl/window.h
  printf '#include "boxes/image/fader.h"\n#include "platform/sdl/window.h"\n' > app/main.cpp
  cd - > /dev/null || exit 1
}

# name | file to add | its text | expected exit | a line the output must hold
cases=(
  "layered tree passes|||0|"
  "core reaches up into platform|src/raster/blit.cpp|#include <cstring>\n#include \"platform/sdl/window.h\"\n|1|src/raster/blit.cpp:2: includes \"platform/sdl/window.h\": raster may not include platform (above it)"
  "a relative path is resolved|src/script/loader.cpp|#include \"../platform/sdl/window.h\"\n|1|src/script/loader.cpp:1: includes \"../platform/sdl/window.h\": script may not include platform (above it)"
  "folders side by side stay apart|src/boxes/shot.cpp|#include \"platform/sdl/window.h\"\n|1|src/boxes/shot.cpp:1: includes \"platform/sdl/window.h\": boxes may not include platform (beside it)"
  "a cycle is named with its includes|src/script/table.cpp|#include \"boxes/image/fader.h\"\n|1|  src/script/table.cpp:1: includes \"boxes/image/fader.h\""
  "a cycle's other step is named too|src/script/table.cpp|#include \"boxes/image/fader.h\"\n|1|  src/boxes/image/fader.h:2: includes \"script/box.h\""
  "a new folder needs a layer|src/extra/tool.cpp|#include \"raster/surface.h\"\n|1|src/extra/: a folder with no layer; add it to the list in scripts/check-includes.sh"
)

. "$(dirname "$0")/script_cases.sh"
[ "$failures" -eq 0 ]
