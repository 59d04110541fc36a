#!/usr/bin/env bash
# Writes DIR/wasm-cc and DIR/wasm-c++: compilers for the web build that run
# clang straight away for every compile, with the flags emcc would give it
# (the same objects, without emcc's start-up for each file, which costs more
# than compiling most of them), and hand everything else (links) to emcc.
#   scripts/make-wasm-compilers.sh DIR
set -euo pipefail
dir="$1"
mkdir -p "$dir"
write() {
  printf '#!/bin/sh\ncase " $* " in *" -c "*) exec clang-14 %s "$@";; esac\nexec %s "$@"\n' "$2" "$3" > "$dir/$1"
  chmod +x "$dir/$1"
}
export NODE_PATH=/usr/share/nodejs
write wasm-cc "$(emcc --cflags)" emcc
write wasm-c++ "$(em++ -fwasm-exceptions --cflags)" em++
