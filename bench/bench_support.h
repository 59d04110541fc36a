#pragma once
// Shared set-up for benchmarks: a 512 x 256 surface filled with a fixed,
// busy pattern.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "raster/VLM_Surface.h"

inline void fillBenchPattern(VLM_Surface& surface) {
  uint32_t state = 12345u;
  for (int64_t i = 0; i < surface.pixelCount(); ++i) {
    state = state * 1664525u + 1013904223u;
    surface.pixels[i] = (state >> 8) & 0xFFFFFFu;
  }
}

// Runs pass(frame, source) on two patterned 512 x 256 surfaces per iteration.
template <class Pass>
void runOnFrame(benchmark::State& state, Pass pass) {
  VLM_Surface frame(512, 256);
  VLM_Surface source(512, 256);
  fillBenchPattern(frame);
  fillBenchPattern(source);
  for (auto _ : state) {
    pass(frame, source);
    benchmark::DoNotOptimize(frame.pixels);
    benchmark::ClobberMemory();
  }
}
