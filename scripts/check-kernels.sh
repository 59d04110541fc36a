#!/usr/bin/env bash
# Keeps every kernel in one shape (DEVELOPERS.md, "Kernels and levels").
# Prints each break of the rules below with its file and line and fails;
# quiet and quick when all is well.
#   scripts/check-kernels.sh [TREE]     (TREE defaults to this repository)
#
# A kernel folder is a folder under src/ (src/simd itself aside) with a tier
# file (NAME_plain.cpp, NAME_scalar.cpp, NAME_sse2.cpp, NAME_avx2.cpp,
# NAME_avx512.cpp) or a file that includes "simd/kernel_table.h". In it:
#  - every file is named after the folder: NAME.h, NAME.cpp, a tier file,
#    NAME_setup.h or NAME_WORD.h (a loop written once for several levels);
#  - NAME.h, NAME.cpp and NAME_plain.cpp are there;
#  - no file includes a box (boxes/.../VLM_*.h): a kernel takes its inputs
#    as plain data;
#  - its tables are defined in NAME.cpp, one static table per function that
#    returns a reference to it, with designated initialisers, and every table
#    has its plain tier (.plain = ...).
set -euo pipefail
tree="${1:-$(dirname "$0")/..}"
src="$tree/src"
[ -d "$src" ] || { echo "check-kernels: no folder $src" >&2; exit 2; }

cd "$src"
# Kernel folders, then every file in them with its lines.
folders=$( {
  find . -type f -regextype posix-extended -regex '.*/[a-z0-9_]+_(plain|scalar|sse2|avx2|avx512)\.cpp' -printf '%h\n'
  grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"simd/kernel_table\.h"' . | xargs -r -n1 dirname
} | sed 's|^\./||' | grep -v '^simd$' | grep -v '^\.$' | sort -u)
[ -n "$folders" ] || exit 0

for folder in $folders; do
  for file in "$folder"/*; do
    [ -f "$file" ] || continue
    printf 'FILE %s\n' "$file"
    awk -v file="$file" '{ print "LINE " file "\t" FNR "\t" $0 }' "$file"
  done
done | awk -F'\t' '
function report(where, text) { print "src/" where ": " text; bad = 1 }
function kernelOf(path) { sub(/\/[^\/]*$/, "", path); return path }
function nameOf(folder) { sub(/.*\//, "", folder); return folder }
function baseOf(path) { sub(/.*\//, "", path); return path }
$0 ~ /^FILE / {
  path = substr($0, 6)
  folder = kernelOf(path); name = nameOf(folder); base = baseOf(path)
  seen[folder] = 1
  has[folder, base] = 1
  if (base == name ".h" || base == name ".cpp" || base == name "_setup.h") next
  if (base ~ ("^" name "_(plain|scalar|sse2|avx2|avx512)\\.cpp$")) next
  if (base ~ ("^" name "_[a-z0-9_]+\\.h$")) next
  report(path ":1", "a kernel file outside the naming rule (" name ".h, " name ".cpp, " name \
         "_plain.cpp, " name "_scalar.cpp, " name "_sse2.cpp, " name "_avx2.cpp, " name "_avx512.cpp, " \
         name "_setup.h, " name "_WORD.h)")
  next
}
{
  path = substr($1, 6); lineNo = $2; text = $3
  for (i = 4; i <= NF; i++) text = text "\t" $i
  folder = kernelOf(path); name = nameOf(folder); base = baseOf(path)
  if (text ~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*"boxes\/([^"]*\/)?VLM_[^"\/]*\.h"/) {
    match(text, /"[^"]*"/)
    report(path ":" lineNo, "includes " substr(text, RSTART, RLENGTH) \
           ": a kernel takes its inputs as plain data and never includes a box")
  }
  if (inTable) {
    depth += gsub(/\{/, "{", text) - gsub(/\}/, "}", text)
    if (text ~ /\.plain[[:space:]]*=/) tablePlain = 1
    if (text ~ /\.[a-z0-9]+[[:space:]]*=/) tableDesignated = 1
    if (depth <= 0) { closeTable(); inTable = 0 }
    next
  }
  # A function that returns a table.
  if (text ~ /KernelTable<[^;]*>[[:space:]]+[A-Za-z_][A-Za-z_0-9]*(<[^>]*>)?[[:space:]]*\([[:space:]]*\)[[:space:]]*\{/) {
    report(path ":" lineNo, "a table returned by value; return a reference to one static table " \
           "(const simd::KernelTable<Entry>& NAMETable())")
  }
  # A table defined: a KernelTable variable with its initialiser.
  if (text ~ /KernelTable<[^;]*>[[:space:]]+[A-Za-z_][A-Za-z_0-9]*[[:space:]]*(\{|=)/) {
    if (base != name ".cpp") report(path ":" lineNo, "a kernel table outside " name ".cpp")
    if (text !~ /static[[:space:]]+const/) report(path ":" lineNo, "a kernel table that is not one static const table")
    tablePath = path; tableLine = lineNo; tablePlain = 0; tableDesignated = 0
    rest = text; sub(/^[^{]*/, "", rest)
    depth = gsub(/\{/, "{", rest) - gsub(/\}/, "}", rest)
    if (rest ~ /\.plain[[:space:]]*=/) tablePlain = 1
    if (rest ~ /\.[a-z0-9]+[[:space:]]*=/) tableDesignated = 1
    if (depth > 0) inTable = 1; else closeTable()
  }
}
function closeTable() {
  if (!tableDesignated) {
    report(tablePath ":" tableLine, "a kernel table without designated initialisers (.plain = ..., .avx2 = ...)")
  } else if (!tablePlain) {
    report(tablePath ":" tableLine, "a kernel table without a plain tier (.plain = ...)")
  }
}
END {
  for (folder in seen) {
    name = nameOf(folder)
    for (k = 1; k <= 3; k++) {
      wanted = k == 1 ? name ".h" : (k == 2 ? name ".cpp" : name "_plain.cpp")
      if (!((folder, wanted) in has)) report(folder "/", "a kernel with no " wanted)
    }
  }
  exit bad
}' | sort
exit "${PIPESTATUS[1]}"
