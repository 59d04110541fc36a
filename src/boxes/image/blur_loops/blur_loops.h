#pragma once
// The recursive blur passes over whole frames. Each is a kernel: a plain
// loop that states the arithmetic (blurBlend per pixel, blur_loops_plain.cpp)
// and one loop per instruction set, which the tests hold to the same pixels.
//
// Exactness: every tier forms each channel's s = a * wa + b * wb in 32-bit
// wrap-around from 16-bit halves of the weights (the low halves' carry
// added once), takes s >> 16 and clamps it to 255 as unsigned; the row
// smear keeps the plain loop's chain from pixel to pixel, so its order of
// blends is the plain one.

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace blur_loops {

// Every row is smeared to the right: pixel 0 becomes black, then each pixel
// becomes blurBlend(left, weightLeft, pixel, weightCurrent), where left is
// the already smeared pixel before it.
void smearRows(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent);

// Every row below the first is blended with the already smeared row above
// it, with weights per column: pixel = blurBlend(pixel, weightOwn[x], up,
// weightUp[x]). Row 0 is left as it is.
void smearColumns(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                  const uint32_t* weightUp);

using SmearRowsEntry = void (*)(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft,
                                uint32_t weightCurrent);
using SmearColumnsEntry = void (*)(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                                   const uint32_t* weightUp);

void smearRowsPlain(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent);
void smearColumnsPlain(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                       const uint32_t* weightUp);

// Each vector tier smears the rows its groups cover and hands the rest to
// the tier below it (AVX-512 takes groups of 24 frame-wide rows, AVX2 of
// sixteen, SSE2 of eight, the plain loop the last few).
#if defined(VELMOR_X86)
namespace sse2 {
void smearRowsSse2(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent);
void smearColumnsSse2(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                      const uint32_t* weightUp);
}  // namespace sse2
namespace avx2 {
void smearRowsAvx2(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent);
void smearColumnsAvx2(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                      const uint32_t* weightUp);
}  // namespace avx2
namespace avx512 {
void smearRowsAvx512(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent);
void smearColumnsAvx512(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                        const uint32_t* weightUp);
}  // namespace avx512
#endif

const simd::KernelTable<SmearRowsEntry>& smearRowsTable();
const simd::KernelTable<SmearColumnsEntry>& smearColumnsTable();

}  // namespace blur_loops
