#!/usr/bin/env bash
# Builds the engine for WebAssembly into build-web/: velmor-render.js (run
# with scripts/web-node.sh) and the player page's program. The libraries come
# from scripts/build-web-deps.sh (built once, cached outside the work tree).
#   scripts/build-web.sh [TARGET...]      (default: every web target)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v emcc > /dev/null; then
  echo "build-web: emscripten is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
# emscripten's optimizer needs Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
deps="$(scripts/build-web-deps.sh)"
dir=build-web
mkdir -p "$dir/cli11"
rm -rf "$dir/cli11/CLI" && cp -a /usr/include/CLI "$dir/cli11/"  # -a: no rebuild when unchanged

scripts/make-wasm-compilers.sh "$dir/bin"

# The host's pkg-config files must never be seen; configure checks that run
# a program run it under node.
export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH=""
emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DCMAKE_C_COMPILER="$PWD/$dir/bin/wasm-cc" -DCMAKE_CXX_COMPILER="$PWD/$dir/bin/wasm-c++" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" \
  -DVELMOR_CLI11_INCLUDE_DIR="$PWD/$dir/cli11" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(velmor-render)
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
