/*
 * Draws the warp pixel by pixel, stepping two rotated coordinates with wrapping integer adds, and
 * also holds the tier table and the entry point that picks from it on each call.
 */
#include "boxes/procedural/wave_warp/wave_warp.h"

#include "boxes/procedural/wave_warp/wave_warp_setup.h"
#include "simd/level_code.h"

using wave_warp::wavePixel;

void waveWarpPixelsPlain(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                         const int8_t* wave, const WaveFrame& f) {
  int32_t rowU = f.rowU;
  int32_t rowV = f.rowV;
  for (int32_t r = 0; r < height; ++r) {
    // Row 0 already uses one row step.
    rowU = wrapAdd(rowU, f.rowStepU);
    rowV = wrapAdd(rowV, f.rowStepV);
    // Copies, so that one row's column steps do not shift where the next row starts.
    int32_t u = rowU;
    int32_t v = rowV;
    for (int32_t q = 0; q < width; ++q) {
      *target++ = wavePixel(source, wave, f, r, q, u, v);
      // Wraps past the 32-bit range just as the SSE2 loop's lane adds do, which keeps their
      // coordinates equal.
      u = wrapAdd(u, f.columnStepU);
      v = wrapAdd(v, f.columnStepV);
    }
  }
}

simd::KernelTable<WaveWarpEntry> waveWarpPixelsTiers() {
#if defined(VELMOR_X86)
  return {.plain = waveWarpPixelsPlain, .sse2 = sse2::waveWarpPixelsSse2, .avx2 = avx2::waveWarpPixelsAvx2};
#else
  return {.plain = waveWarpPixelsPlain};
#endif
}

void waveWarpPixels(uint32_t* target, int32_t width, int32_t height, const uint32_t* source, const int8_t* wave,
                    const WaveFrame& f) {
  static const simd::KernelTable<WaveWarpEntry> tiers = waveWarpPixelsTiers();
  simd::pick(tiers)(target, width, height, source, wave, f);
}
