#!/usr/bin/env bash
# The Debian package: built with cpack from the build tree, it holds the
# programs, the guide and the showcase where Debian puts them, its
# dependencies are installed here, and the engine unpacked from it plays the
# showcase from its installed folder (under Xvfb, windowed, a few seconds).
#
#   package_test.sh BUILD_DIR XTOOL
set -uo pipefail

build="$(realpath "$1")"
xtool="$(realpath "$2")"
source "$(dirname "$0")/../app/e2e_lib.sh"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack -G DEB failed"; exit 1; }
deb="$(ls "$work"/package/velmor_*.deb 2>/dev/null | head -1)"
[ -n "$deb" ] || { fail "no .deb written"; exit 1; }
echo "package $(basename "$deb")"

contents="$(dpkg-deb -c "$deb")"
for path in ./usr/bin/velmor ./usr/bin/velmor-render ./usr/bin/velmor-module-to-stream ./usr/bin/velmor-capture \
            ./usr/share/doc/velmor/authoring.md ./usr/share/doc/velmor/README.md \
            ./usr/share/doc/velmor/images/gallery_1.png \
            ./usr/share/velmor/showcase/Engine.ini ./usr/share/velmor/showcase/Engine.stream.ini \
            ./usr/share/velmor/showcase/demo.vlm ./usr/share/velmor/showcase/showcase.mod \
            ./usr/share/velmor/showcase/showcase.flac; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
grep -q "/out/\| grab_" <<<"$contents" && fail "the package holds rendered frames or screenshots"

# Every dependency the package declares is a package installed here.
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q "libsdl2" <<<"$depends" || fail "Depends names no SDL2: $depends"
grep -q "libopenmpt" <<<"$depends" || fail "Depends names no libopenmpt: $depends"
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
  name="$(sed 's/^ *//; s/[ (|].*//' <<<"$entry")"
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $name is not installed"
done

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
velmor="$root/usr/bin/velmor"
showcase="$root/usr/share/velmor/showcase"

# Every installed program has its manual page, and man finds and formats it.
for program in "$root"/usr/bin/*; do
  name="$(basename "$program")"
  page="$(man -M "$root/usr/share/man" -w "$name" 2>/dev/null)" || { fail "man -w $name finds no page"; continue; }
  [ "$page" = "$root/usr/share/man/man1/$name.1.gz" ] || fail "man -w $name: $page"
  MANWIDTH=80 man -M "$root/usr/share/man" "$name" 2>"$work/man.err" | grep -q "^NAME" ||
    fail "man $name shows no NAME section"
  [ -s "$work/man.err" ] && fail "man $name warns: $(cat "$work/man.err")"
done

# The installed guide and README link only to installed files.
doc="$root/usr/share/doc/velmor"
for page in "$doc/README.md" "$doc/authoring.md"; do
  for link in $(grep -o '](\([^)#:]*\))' "$page" | sed 's/^](//; s/)$//' | sort -u); do
    [ -e "$doc/$link" ] || fail "$(basename "$page") links to $link, which is not installed"
  done
done

# Headless: the installed renderer draws the installed showcase.
sums="$(cd "$showcase" && "$root/usr/bin/velmor-render" --ini Engine.ini --times 2,10 --checksums)" ||
  fail "the installed renderer failed on the installed showcase"
[ "$(wc -l <<<"$sums")" = 2 ] || fail "two checksums expected: $sums"

# In a window: the start image, the fade, then demo frames.
start_xvfb 24
start_engine "$showcase"
if choose_and_go 72; then
  wait_for_window "$engine_title" 20 || fail "no engine window"
  sleep 5
  seen=0
  for _ in $(seq 20); do
    [ "$(engine_pixel 256 128 2>/dev/null)" != 000000 ] && seen=1 && break
    sleep 0.2
  done
  [ "$seen" = 1 ] || fail "the installed showcase stays black"
  engine_keys Escape
  wait_for_exit 15
  [ "$exit_code" = 0 ] || fail "Escape exit code $exit_code"
fi
stop_xvfb

if [ "$failures" -gt 0 ]; then
  echo "$failures package check(s) failed"
  exit 1
fi
echo "the package installs the programs, the guide and the showcase, and plays it"
