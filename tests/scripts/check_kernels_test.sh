#!/usr/bin/env bash
# scripts/check-kernels.sh on small trees: a kernel of the documented shape
# passes, and each break of the shape is named with its file and line.
#   check_kernels_test.sh PATH_TO_CHECK_KERNELS
set -uo pipefail
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A box and its kernel in the documented shape.
make_tree() {
  rm -rf "$work/tree" && mkdir -p "$work/tree/src"
  cd "$work/tree/src" || exit 1
  mkdir -p simd boxes/image/fade_rows
  printf '#pragma once\ntemplate <class Entry> struct KernelTable {};\n' > simd/kernel_table.h
  printf '#pragma once\n#include "simd/kernel_table.h"\n' > simd/level_code.h
  printf '#pragma once\nclass VLM_BoxFader {};\n' > boxes/image/VLM_BoxFader.h
  printf '#include "boxes/image/VLM_BoxFader.h"\n#include "boxes/image/fade_rows/fade_rows.h"\n' \
    > boxes/image/VLM_BoxFader.cpp
  printf '#pragma once\n#include "simd/kernel_table.h"\n' > boxes/image/fade_rows/fade_rows.h
  printf '#pragma once\nconstexpr int kStep = 4;\n' > boxes/image/fade_rows/fade_rows_setup.h
  printf '#pragma once\n// the loop of both levels\n' > boxes/image/fade_rows/fade_rows_row_walk.h
  printf '#include "boxes/image/fade_rows/fade_rows.h"\nvoid fadePlain() {}\n' > boxes/image/fade_rows/fade_rows_plain.cpp
  printf '#include "boxes/image/fade_rows/fade_rows.h"\nvoid fadeAvx2() {}\n' > boxes/image/fade_rows/fade_rows_avx2.cpp
  cat > boxes/image/fade_rows/fade_rows.cpp <<'EOF'
#include "boxes/image/fade_rows/fade_rows.h"

const simd::KernelTable<FadeEntry>& fadeTable() {
  static const simd::KernelTable<FadeEntry> table{
      .plain = fadePlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::fadeAvx2,
#endif
  };
  return table;
}
EOF
  cd - > /dev/null || exit 1
}

kernel=src/boxes/image/fade_rows
# name | file to add or replace | its text | expected exit | a line the output must hold
cases=(
  "a kernel of the documented shape passes|||0|"
  "a kernel includes its box|$kernel/fade_rows_avx2.cpp|#include \"boxes/image/fade_rows/fade_rows.h\"\n#include \"boxes/image/VLM_BoxFader.h\"\n|1|$kernel/fade_rows_avx2.cpp:2: includes \"boxes/image/VLM_BoxFader.h\": a kernel takes its inputs as plain data and never includes a box"
  "a table without a plain tier|$kernel/fade_rows.cpp|// the table\nconst simd::KernelTable<E>& fadeTable() {\n  static const simd::KernelTable<E> table{\n      .scalar = fadeScalar,\n  };\n  return table;\n}\n|1|$kernel/fade_rows.cpp:3: a kernel table without a plain tier (.plain = ...)"
  "a positional table|$kernel/fade_rows.cpp|const simd::KernelTable<E>& fadeTable() {\n  static const simd::KernelTable<E> table{fadePlain, nullptr};\n  return table;\n}\n|1|$kernel/fade_rows.cpp:2: a kernel table without designated initialisers (.plain = ..., .avx2 = ...)"
  "a table returned by value|$kernel/fade_rows.cpp|simd::KernelTable<E> fadeTiers() {\n  return {.plain = fadePlain};\n}\n|1|$kernel/fade_rows.cpp:1: a table returned by value; return a reference to one static table (const simd::KernelTable<Entry>& NAMETable())"
  "a table outside NAME.cpp|$kernel/fade_rows_plain.cpp|void fadePlain() {}\nconst simd::KernelTable<E>& fadeTable() {\n  static const simd::KernelTable<E> table{.plain = fadePlain};\n  return table;\n}\n|1|$kernel/fade_rows_plain.cpp:3: a kernel table outside fade_rows.cpp"
  "a file outside the naming rule|$kernel/row_walk.h|#pragma once\n|1|$kernel/row_walk.h:1: a kernel file outside the naming rule (fade_rows.h, fade_rows.cpp, fade_rows_plain.cpp, fade_rows_scalar.cpp, fade_rows_sse2.cpp, fade_rows_avx2.cpp, fade_rows_avx512.cpp, fade_rows_setup.h, fade_rows_WORD.h)"
  "a kernel without its plain tier|src/raster/blend/blend_avx2.cpp|void blendAvx2() {}\n|1|src/raster/blend/: a kernel with no blend_plain.cpp"
  "a kernel without its table file|src/raster/blend/blend_plain.cpp|void blendPlain() {}\n|1|src/raster/blend/: a kernel with no blend.cpp"
)

. "$(dirname "$0")/script_cases.sh"
[ "$failures" -eq 0 ]
