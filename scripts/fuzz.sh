#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) and runs
# each in turn for SECONDS (default 60) or 10 million executions, whichever
# comes first, one process at a time. Work corpora and findings go to
# build-fuzz/; the committed seeds in fuzz/corpus are only read.
# At the end: executions, coverage (edges) and findings per target.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(ini script bmp jpeg lwo2 palette music); fi
runs="${FUZZ_RUNS:-10000000}"

scripts/setup.sh
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOR_FUZZ=ON \
  > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz-}"

max_len() {
  case "$1" in
    ini) echo 4096 ;;
    palette) echo 2048 ;;
    script) echo 16384 ;;
    *) echo 65536 ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export SDL_AUDIODRIVER=dummy
summary=()
for name in "${targets[@]}"; do
  corpus="$root/$dir/corpus/$name"
  findings="$root/$dir/findings/$name"
  log="$root/$dir/fuzz-$name.log"
  mkdir -p "$corpus" "$findings"
  dict=()
  if [ -f "fuzz/$name.dict" ]; then dict=(-dict="$root/fuzz/$name.dict"); fi
  echo "== $name: $seconds s or $runs executions"
  # The script target runs in the showcase's folder, whose files scripts name.
  (cd demo && "$root/$dir/fuzz/fuzz-$name" "$corpus" "$root/fuzz/corpus/$name" \
      -max_total_time="$seconds" -runs="$runs" -max_len="$(max_len "$name")" -timeout=10 \
      -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}") \
      > "$log" 2>&1 || true
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  summary+=("$(printf '%-8s %12s %8s %9s' "$name" "${executions:-?}" "${edges:-?}" "$found")")
  if [ "$found" -gt 0 ]; then echo "   findings in $findings (log: $log)"; fi
done

echo
printf '%-8s %12s %8s %9s\n' target executions edges findings
printf '%s\n' "${summary[@]}"
