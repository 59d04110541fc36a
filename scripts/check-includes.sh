#!/usr/bin/env bash
# Keeps the folders of src/ layered: an #include may only point into the
# folder it is in or into a lower layer, and no two folders include each
# other, however indirectly. Prints every include that breaks either rule
# (file and line) and fails; quiet and quick when all is well.
#   scripts/check-includes.sh [TREE]     (TREE defaults to this repository)
#
# The layers, lowest first. Folders on one line are side by side: neither
# may include the other. So the core (base up to script, and functions)
# never reaches into platform, boxes or app; the demo opener (settings,
# opening, intro) sits on the script, below the platform layer whose
# player takes its music settings; the platform layer knows nothing of
# boxes; the checker and author mode sit above the boxes they run; the
# application wires everything together.
layers='
base
simd
raster
timing
script
demo
functions boxes platform
check
author
app
'
set -euo pipefail
tree="${1:-$(dirname "$0")/..}"
src="$tree/src"
[ -d "$src" ] || { echo "check-includes: no folder $src" >&2; exit 2; }

# Every file under src/ (to resolve includes the way the compiler does:
# next to the including file first, then from src/), then every include.
{
  printf '%s\n' "$layers" | awk 'NF { print "LAYER", NR, $0 }'
  (cd "$src" && find . -type f | sed 's|^\./|FILE |')
  (cd "$src" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
     --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inc' . | sort -t: -k1,1 -k2,2n | sed 's|^\./|INCLUDE |')
} | awk '
function normalise(path,    parts, n, i, out, k, kept) {
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && k > 0) { k--; continue }
    kept[++k] = parts[i]
  }
  out = ""
  for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") kept[i]
  return out
}
function folderOf(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "" }
$1 == "LAYER" { for (i = 3; i <= NF; i++) layer[$i] = $2; next }
$1 == "FILE" { exists[substr($0, 6)] = 1; next }
$1 == "INCLUDE" {
  line = substr($0, 9)
  split(line, field, ":")
  file = field[1]; lineNo = field[2]
  text = substr(line, length(file) + length(lineNo) + 3)
  if (!match(text, /[<"][^>"]+[>"]/)) next
  quoted = substr(text, RSTART, 1) == "\""
  name = substr(text, RSTART + 1, RLENGTH - 2)
  dir = file; sub(/\/?[^\/]*$/, "", dir)
  target = ""
  if (quoted && (normalise(dir "/" name) in exists)) target = normalise(dir "/" name)
  else if (normalise(name) in exists) target = normalise(name)
  if (target == "") next  # a system or library header
  from = folderOf(file); to = folderOf(target)
  if (from == "" || to == "" || from == to) next
  where = "src/" file ":" lineNo ": includes \"" name "\""
  count++
  edgeFrom[count] = from; edgeTo[count] = to; edgeWhere[count] = where
  linked[from, to] = 1
  folders[from] = 1; folders[to] = 1
}
END {
  bad = 0
  for (f in folders) {
    if (!(f in layer)) { print "src/" f "/: a folder with no layer; add it to the list in scripts/check-includes.sh"; bad = 1 }
  }
  for (e = 1; e <= count; e++) {
    a = edgeFrom[e]; b = edgeTo[e]
    if ((a in layer) && (b in layer) && layer[b] >= layer[a]) {
      how = layer[b] == layer[a] ? "beside it" : "above it"
      print edgeWhere[e] ": " a " may not include " b " (" how ")"
      bad = 1
    }
  }
  # Which folder reaches which (Floyd-Warshall with the next step of a path).
  n = 0
  for (f in folders) node[++n] = f
  for (i = 1; i <= n; i++) for (j = 1; j <= n; j++) {
    if ((node[i], node[j]) in linked) { reach[i, j] = 1; step[i, j] = j }
  }
  for (k = 1; k <= n; k++) for (i = 1; i <= n; i++) {
    if (!((i, k) in reach)) continue
    for (j = 1; j <= n; j++) {
      if (!((i, j) in reach) && ((k, j) in reach)) { reach[i, j] = 1; step[i, j] = step[i, k] }
    }
  }
  # Each cycle once, starting from its first folder by name, with the first
  # include of each of its steps.
  for (e = 1; e <= count; e++) {
    key = edgeFrom[e] SUBSEP edgeTo[e]
    if (!(key in firstOf)) firstOf[key] = e
    more[key]++
  }
  for (i = 1; i <= n; i++) for (j = 1; j <= n; j++) {
    if (!((node[i], node[j]) in linked) || !((j, i) in reach)) continue
    cycle[1] = i; length_ = 1
    for (v = j; v != i; v = step[v, i]) cycle[++length_] = v
    start = 1
    for (c = 2; c <= length_; c++) if (node[cycle[c]] < node[cycle[start]]) start = c
    path = ""
    for (c = 0; c <= length_; c++) path = path (c ? " -> " : "") node[cycle[(start - 1 + c) % length_ + 1]]
    if (path in shown) continue
    shown[path] = 1
    print "folder cycle " path ":"
    for (c = 0; c < length_; c++) {
      a = node[cycle[(start - 1 + c) % length_ + 1]]; b = node[cycle[(start + c) % length_ + 1]]
      key = a SUBSEP b
      print "  " edgeWhere[firstOf[key]] (more[key] > 1 ? " (and " more[key] - 1 " more)" : "")
    }
    bad = 1
  }
  exit bad
}'
