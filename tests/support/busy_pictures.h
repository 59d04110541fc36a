#pragma once
// Busy test pictures: every pixel different, repeatable from a seed, so
// that a fast path which reads or writes the wrong pixel shows up.

#include <cstdint>

#include "raster/VLM_Surface.h"

// The 32-bit linear congruential generator the tests share (the constants
// of Numerical Recipes). next() returns the whole new state.
struct TestRandom {
  uint32_t state;
  explicit TestRandom(uint32_t seed) : state(seed) {}
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
};

// Pixels with random 24-bit colours (top byte clear).
inline void fillBusy(uint32_t* pixels, int64_t count, uint32_t seed = 1u) {
  TestRandom random(seed);
  for (int64_t i = 0; i < count; ++i) pixels[i] = (random.next() >> 8) & 0xFFFFFFu;
}

inline void fillBusy(VLM_Surface& surface, uint32_t seed = 1u) {
  fillBusy(surface.pixels, surface.pixelCount(), seed);
}
