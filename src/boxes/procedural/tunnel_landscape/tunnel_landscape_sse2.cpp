#include <algorithm>
#include <cstdlib>

#include "boxes/procedural/tunnel_landscape/tunnel_landscape.h"
#include "boxes/procedural/tunnel_landscape/tunnel_landscape_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace tunnel_landscape {
VELMOR_LEVEL_BEGIN(Sse2)

namespace {

// Rows min(h, before) .. max(h, before) - 1 of a work-image column take
// the colour (none when h equals before). Spans are short and of every
// length, so rather than a loop whose end is mispredicted, the first eight
// rows from the lower end are rewritten at once, each keeping its old word
// unless it lies in the span. The eight rows stay inside the column: spans
// end at row 219 at most.
struct Sse2Fill {
  static void fill(uint32_t* column, int32_t before, int32_t h, uint32_t colour) {
    uint32_t* start = column + std::min(h, before);
    const int32_t length = std::abs(h - before);
    const __m128i count = _mm_set1_epi32(length);
    const __m128i words = _mm_set1_epi32(static_cast<int32_t>(colour));
    for (int32_t half = 0; half < 8; half += 4) {
      const __m128i inside = _mm_cmpgt_epi32(count, _mm_setr_epi32(half, half + 1, half + 2, half + 3));
      auto* target = reinterpret_cast<__m128i*>(start + half);
      const __m128i old = _mm_loadu_si128(target);
      _mm_storeu_si128(target, _mm_or_si128(_mm_and_si128(inside, words), _mm_andnot_si128(inside, old)));
    }
    if (length > 8) std::fill(start + 8, start + length, colour);
  }
};

#include "boxes/procedural/tunnel_landscape/tunnel_landscape_band_walk.h"

}  // namespace

void drawTunnelLandscapeSse2(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                             const int32_t* rowOffset) {
  drawBands<Sse2Fill>(work, height, texture, rowOffset);
}

VELMOR_LEVEL_END(Sse2)
}  // namespace tunnel_landscape

#endif
