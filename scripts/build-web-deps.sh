#!/usr/bin/env bash
# Builds the web build's libraries (zlib, libpng, libjpeg-turbo, libopenmpt,
# MPFR on mini-gmp) for WebAssembly from Debian's source packages, at the
# versions of the native -dev packages installed here, and prints the folder
# they are installed in. The result is cached outside the work tree, keyed by
# the versions, the compiler, the flags and the recipe version below, so a
# second run costs nothing; an interrupted run resumes at the library it was
# building.
#   scripts/build-web-deps.sh            (needs scripts/setup.sh's deb-src entry)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export NODE_PATH=/usr/share/nodejs
jobs="$(nproc)"

# Every object of the web build shares these; -ffp-contract=off as in the engine.
web_cflags="-O2 -ffp-contract=off"
web_cxxflags="$web_cflags -fwasm-exceptions"

# source package -> the native -dev package whose version it must match
sources=(zlib:zlib1g-dev libpng1.6:libpng-dev libjpeg-turbo:libjpeg62-turbo-dev
         libopenmpt:libopenmpt-dev mpfr4:libmpfr-dev gmp:libgmp-dev)

upstream_of() { local v="${1#*:}"; echo "${v%-*}"; }

# Raise it whenever a recipe below changes what gets built.
recipe=2
key_text="$(emcc --version | sed -n 1p); $web_cxxflags; recipe $recipe"
for entry in "${sources[@]}"; do
  key_text+="; ${entry%%:*}=$(dpkg-query -W -f='${source:Version}' "${entry#*:}")"
done
cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmor-web"
prefix="$cache/deps-$(echo "$key_text" | sha256sum | cut -c1-16)"
if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi

work="$cache/work"
mkdir -p "$work" "$prefix" "$cache/sources"
log="$cache/build-deps.log"
: > "$log"
step() { echo "web deps: $*" >&2; }

# Fetches NAME at the installed version; when the mirror no longer has that
# Debian revision, the newest one of the same upstream version. Extracts it
# (dpkg-source checks the .dsc's checksums) to $work/NAME.
fetch() {
  local name="$1" dev="$2" installed candidates version
  installed="$(dpkg-query -W -f='${source:Version}' "$dev")"
  candidates="$installed $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -rV)"
  for version in $candidates; do
    [ "$(upstream_of "$version")" = "$(upstream_of "$installed")" ] || continue
    local dsc="${name}_${version#*:}.dsc"
    if [ -f "$cache/sources/$dsc" ] ||
       (cd "$cache/sources" && apt-get source -q --download-only "$name=$version" >> "$log" 2>&1); then
      rm -rf "${work:?}/$name"
      dpkg-source -x "$cache/sources/$dsc" "$work/$name" >> "$log" 2>&1
      step "$name $version (native $dev $installed)"
      echo "$name $version native-$dev $installed" > "$prefix/versions.$name"
      return 0
    fi
  done
  echo "web deps: no source of $name at upstream version $(upstream_of "$installed") (see $log)" >&2
  exit 1
}

# Each library is built once: its stamp in the prefix says it is installed.
built() { [ -f "$prefix/.built-$1" ]; }
stamp() { touch "$prefix/.built-$1"; }
source_of() {
  local entry
  for entry in "${sources[@]}"; do [ "${entry%%:*}" != "$1" ] || fetch "$1" "${entry#*:}"; done
}

# Autotools builds (their checks included) compile with clang straight away
# (scripts/make-wasm-compilers.sh).
"$here/make-wasm-compilers.sh" "$work/bin"

# The host's pkg-config files must never be seen (emconfigure and emmake
# put emscripten's own folder first and take EM_PKG_CONFIG_PATH as the path).
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
              -DCMAKE_C_FLAGS="$web_cflags" -DCMAKE_CXX_FLAGS="$web_cxxflags"
              -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch")
configure_common=(--host=wasm32-unknown-none --prefix="$prefix" --disable-shared --enable-static
                  CC="$work/bin/wasm-cc" CXX="$work/bin/wasm-c++"
                  CFLAGS="$web_cflags" CXXFLAGS="$web_cxxflags"
                  CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib")
run() { "$@" >> "$log" 2>&1 || { tail -40 "$log" >&2; echo "web deps: failed: $* (see $log)" >&2; exit 1; }; }

if ! built zlib; then
  step "building zlib"
  source_of zlib
  (cd "$work/zlib" && CFLAGS="$web_cflags" run emconfigure ./configure --static --prefix="$prefix" &&
   run emmake make -j"$jobs" libz.a && run emmake make install)
  stamp zlib
fi

if ! built libpng1.6; then
  step "building libpng"
  source_of libpng1.6
  run emcmake cmake -S "$work/libpng1.6" -B "$work/libpng1.6/build" "${cmake_common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  run cmake --build "$work/libpng1.6/build" -j "$jobs" --target install
  stamp libpng1.6
fi

if ! built libjpeg-turbo; then
  step "building libjpeg-turbo"
  source_of libjpeg-turbo
  run emcmake cmake -S "$work/libjpeg-turbo" -B "$work/libjpeg-turbo/build" "${cmake_common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  run cmake --build "$work/libjpeg-turbo/build" -j "$jobs" --target install
  stamp libjpeg-turbo
fi

if ! built mpfr4; then
  step "building MPFR (on mini-gmp)"
  source_of gmp
  source_of mpfr4
  (cd "$work/mpfr4" && run emconfigure ./configure "${configure_common[@]}" \
     --with-mini-gmp="$work/gmp/mini-gmp" &&
   run emmake make -j"$jobs" -C src && run emmake make -C src install && run emmake make install-pkgconfigDATA)
  # mini-gmp is inside libmpfr, and mpfr.h includes it only when told to;
  # it then also names GMP's random state, which mini-gmp lacks: the type
  # MPFR's own mpfr-mini-gmp.h gives it is added after the include.
  sed -i -e 's/ -lgmp//' -e 's/^Cflags: .*/& -DMPFR_USE_MINI_GMP=1/' "$prefix/lib/pkgconfig/mpfr.pc"
  sed -i 's|^#include <mini-gmp.h>$|&\ntypedef long int __gmp_randstate_struct;\ntypedef __gmp_randstate_struct gmp_randstate_t[1];|' \
    "$prefix/include/mpfr.h"
  stamp mpfr4
fi

if ! built libopenmpt; then
  step "building libopenmpt"
  source_of libopenmpt
  (cd "$work/libopenmpt" && run emconfigure ./configure "${configure_common[@]}" \
     --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
     --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile --without-portaudio \
     --without-portaudiocpp --without-sndfile --without-flac --without-pulseaudio &&
   run emmake make -j"$jobs" && run emmake make install)
  stamp libopenmpt
fi

cat "$prefix"/versions.* > "$prefix/versions"
echo "$key_text" > "$prefix/key"
rm -rf "$work"
touch "$prefix/done"
echo "$prefix"
