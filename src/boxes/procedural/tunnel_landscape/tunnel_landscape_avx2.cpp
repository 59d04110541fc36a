#include <algorithm>
#include <cstdlib>

#include "boxes/procedural/tunnel_landscape/tunnel_landscape.h"
#include "boxes/procedural/tunnel_landscape/tunnel_landscape_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace tunnel_landscape {
VELMOR_LEVEL_BEGIN(Avx2)

namespace {

// Spans as in the SSE2 tier, the first eight rows in one masked store.
struct Avx2Fill {
  static inline void fill(uint32_t* column, int32_t before, int32_t h, uint32_t colour) {
    uint32_t* start = column + std::min(h, before);
    const int32_t length = std::abs(h - before);
    const __m256i inside =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(length), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // A masked store leaves the rows past the span untouched without
    // reading them back (a read would wait for the column's last store).
    _mm256_maskstore_epi32(reinterpret_cast<int*>(start), inside, _mm256_set1_epi32(static_cast<int32_t>(colour)));
    if (length > 8) std::fill(start + 8, start + length, colour);
  }
};

#include "boxes/procedural/tunnel_landscape/tunnel_landscape_band_walk.h"

}  // namespace

void drawTunnelLandscapeAvx2(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                             const int32_t* rowOffset) {
  drawBands<Avx2Fill>(work, height, texture, rowOffset);
}

VELMOR_LEVEL_END(Avx2)
}  // namespace tunnel_landscape

#endif
