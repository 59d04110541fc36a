#pragma once
// The dispersion kernel: every pixel of a width x height picture pulled
// from d pixels further right and d rows further down the source, both
// clamped to the last column and row, where d = ((map & 0xFF) * pull) >> 11
// in 32-bit unsigned arithmetic (the product wraps for a large pull).
// Source and map are addressed with the target's width; either may be the
// target itself, or lie at or after it in memory: every read lies at or
// after the pixel being written, so it still sees the picture as it was.
//
// Exactness: the faster tiers take a plain offset of d * (width + 1) where
// no pull can pass the last column or row (the columns before width -
// longest pull, the rows before height - longest pull) and clamp elsewhere;
// the vector tiers form d and the offsets with 16 x 16-bit multiply-adds,
// so they run only when the pull and width + 1 are below 32768, and count
// rows from the current one (a surface may be taller than 32767 rows).
// Every tier writes pixels in the plain loop's order.

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace dispersion {

void disperse(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
              uint32_t pull);

using DisperseEntry = void (*)(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width,
                               int32_t height, uint32_t pull);

void dispersePlain(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                   uint32_t pull);
void disperseScalar(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                    uint32_t pull);
#if defined(VELMOR_X86)
namespace sse2 {
void disperseSse2(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                  uint32_t pull);
}  // namespace sse2
namespace avx2 {
void disperseAvx2(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                  uint32_t pull);
}  // namespace avx2
#endif

const simd::KernelTable<DisperseEntry>& disperseTable();

}  // namespace dispersion
