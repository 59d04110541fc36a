#pragma once
// Radial blur: light streaks radiating from a centre, in place.
//
// Every pixel is rebuilt from its own old value and from one or two
// neighbours one step closer to the centre that were already rebuilt in this
// call, so colour is carried outward along the lines to the centre. The eight
// rays through the centre (axes and diagonals) carry it with a decay of one
// step per pixel; the octants between them blend a straight and a diagonal
// neighbour with weights that sum to one (no decay).
//
// The kernel works on the 512 x 256 frame grid; the centre must already lie
// in 2..510 x 2..254. The plain loop states the arithmetic in its
// reference order. Exactness of the faster tiers: every octant pixel reads
// only its own old value and neighbours that are final when it is computed
// (ray pixels, or octant pixels one step closer to the centre), so any
// order that computes those first gives the same pixels; the vector tiers
// take several such pixels at once, with the same integer shares (each a
// high half of a 16-bit product, the sum clamped by a saturating pack).

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace radial_blur {

void blurFrame(uint32_t* pixels, int32_t cx, int32_t cy);

using BlurFrameEntry = void (*)(uint32_t* pixels, int32_t cx, int32_t cy);

void blurFramePlain(uint32_t* pixels, int32_t cx, int32_t cy);
#if defined(VELMOR_X86)
namespace sse2 {
void blurFrameSse2(uint32_t* pixels, int32_t cx, int32_t cy);
}  // namespace sse2
namespace avx2 {
void blurFrameAvx2(uint32_t* pixels, int32_t cx, int32_t cy);
}  // namespace avx2
#endif

const simd::KernelTable<BlurFrameEntry>& blurFrameTable();

}  // namespace radial_blur
