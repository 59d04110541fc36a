// The AVX-512 tier of glow_lines. A mostly horizontal line is walked
// sixteen columns at a time: the sixteen steps' positions in lanes, then
// every row those steps light, each as one vector of sixteen neighbouring
// pixels. The tent weight of a pixel k rows from its step's centre row is
// weight(fraction - 256 k) for every k: rows two or more above the centre
// and three or more below get a weight of 0 or less, which leaves the
// pixel as it is, so each row takes every lane's weight from the one
// formula. A mostly vertical line lights four neighbours in a row per step,
// taken as one vector of four.

#include <algorithm>
#include <cstdint>

#include "boxes/3d/glow_lines/glow_lines.h"
#include "boxes/3d/glow_lines/glow_lines_setup.h"
#include "math/fixed_point.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace glow_lines {
VELMOR_LEVEL_BEGIN(Avx512)

namespace {

void walkColumns(uint32_t* frame, const LineWalk& walk) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i laneSteps = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(walk.slope));
  const __m512i level = _mm512_set1_epi32(walk.level);
  const __m512i lowestCentre = _mm512_set1_epi32(2);
  const __m512i highestCentre = _mm512_set1_epi32(kFrameHeight - 3);
  const __m512i full = _mm512_set1_epi32(255);
  const __m512i greyFactor = _mm512_set1_epi32(0x010101);
  uint32_t blockMinor = static_cast<uint32_t>(walk.minor);
  const uint32_t blockStep = static_cast<uint32_t>(walk.slope) * 16u;
  for (int32_t m = walk.first; m <= walk.last; m += 16, blockMinor += blockStep) {
    const int32_t steps = std::min(16, walk.last - m + 1);
    const __mmask16 live = steps == 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << steps) - 1u);
    const __m512i minor = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(blockMinor)), laneSteps);
    const __m512i position = _mm512_srai_epi32(minor, 8);
    const __m512i whole = _mm512_srai_epi32(position, 8);
    const __m512i fraction = _mm512_sub_epi32(position, _mm512_slli_epi32(whole, 8));
    // Steps whose five pixels would not all lie inside the frame light
    // nothing.
    const __mmask16 inside = _mm512_mask_cmple_epi32_mask(_mm512_mask_cmpge_epi32_mask(live, whole, lowestCentre),
                                                          whole, highestCentre);
    if (inside == 0) continue;
    const int32_t top = _mm512_mask_reduce_min_epi32(inside, whole) - 1;
    const int32_t bottom = _mm512_mask_reduce_max_epi32(inside, whole) + 2;
    // a = fraction - 256 (row - centre), kept as fraction + 256 (centre - row).
    __m512i distance = _mm512_add_epi32(fraction, _mm512_slli_epi32(_mm512_sub_epi32(whole, _mm512_set1_epi32(top)), 8));
    for (int32_t row = top; row <= bottom; ++row, distance = _mm512_sub_epi32(distance, _mm512_set1_epi32(256))) {
      const __m512i base = _mm512_sub_epi32(full, _mm512_srai_epi32(_mm512_abs_epi32(distance), 1));
      const __m512i weight = _mm512_srai_epi32(_mm512_mullo_epi32(base, level), 8);
      const __mmask16 lit = _mm512_mask_cmpgt_epi32_mask(inside, weight, _mm512_setzero_si512());
      if (lit == 0) continue;
      uint32_t* pixels = frame + row * kFrameWidth + m;
      const __m512i old = _mm512_maskz_loadu_epi32(lit, pixels);
      const __m512i c = _mm512_min_epi32(_mm512_add_epi32(weight, _mm512_and_si512(old, full)), full);
      _mm512_mask_storeu_epi32(pixels, lit, _mm512_mullo_epi32(c, greyFactor));
    }
  }
}

// A mostly vertical line: one step per row, whose four lit pixels
// (columns centre - 1 .. centre + 2) are neighbours in the row and are
// worked on as one vector of four, with the same weights as above.
void walkRows(uint32_t* frame, const LineWalk& walk) {
  // fraction - 256 k for k = -1, 0, 1, 2.
  const __m128i offsets = _mm_setr_epi32(256, 0, -256, -512);
  const __m128i level = _mm_set1_epi32(walk.level);
  const __m128i full = _mm_set1_epi32(255);
  const __m128i greyFactor = _mm_set1_epi32(0x010101);
  Fixed16 minor = walk.minor;
  for (int32_t m = walk.first; m <= walk.last; ++m, minor = wrapAdd(minor, walk.slope)) {
    const int32_t position = arithmeticShiftRight(minor, 8);
    const int32_t whole = arithmeticShiftRight(position, 8);
    if (whole < 2 || whole > kFrameWidth - 3) continue;
    const __m128i distance = _mm_add_epi32(_mm_set1_epi32(position - 256 * whole), offsets);
    const __m128i base = _mm_sub_epi32(full, _mm_srai_epi32(_mm_abs_epi32(distance), 1));
    const __m128i weight = _mm_srai_epi32(_mm_mullo_epi32(base, level), 8);
    const __mmask8 lit = _mm_cmpgt_epi32_mask(weight, _mm_setzero_si128());
    uint32_t* pixels = frame + m * kFrameWidth + whole - 1;
    const __m128i old = _mm_maskz_loadu_epi32(lit, pixels);
    const __m128i c = _mm_min_epi32(_mm_add_epi32(weight, _mm_and_si128(old, full)), full);
    _mm_mask_storeu_epi32(pixels, lit, _mm_mullo_epi32(c, greyFactor));
  }
}

}  // namespace

void drawGlowLinesAvx512(uint32_t* frame, const GlowLine* lines, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    LineWalk walk;
    if (!startWalk(lines[i], walk)) continue;
    if (walk.alongX) {
      walkColumns(frame, walk);
    } else {
      walkRows(frame, walk);
    }
  }
}

VELMOR_LEVEL_END(Avx512)
}  // namespace glow_lines

#endif
