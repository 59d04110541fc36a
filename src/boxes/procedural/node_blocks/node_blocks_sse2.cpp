#include "boxes/procedural/node_blocks/node_blocks.h"
#include "boxes/procedural/node_blocks/node_blocks_setup.h"
#include "raster/VLM_Surface.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace node_blocks {
VELMOR_LEVEL_BEGIN(Sse2)

namespace {

// The values of one plane at pixels 0..3 and 4..7 of a block row; the
// additions wrap like the scalar ones.
struct PlaneLanes {
  __m128i low;
  __m128i high;
  explicit PlaneLanes(const PlaneWalk& walk) {
    const int32_t step = walk.rowStep();
    low = _mm_add_epi32(_mm_set1_epi32(walk.left),
                        _mm_set_epi32(wrapMul(step, 3), wrapMul(step, 2), step, 0));
    high = _mm_add_epi32(low, _mm_set1_epi32(wrapMul(step, 4)));
  }
};

template <class Shading>
__m128i texelIndices(__m128i u, __m128i v) {
  const __m128i row = _mm_and_si128(_mm_srli_epi32(v, 16), _mm_set1_epi32(255));
  if constexpr (Shading::kWideTexture) {
    const __m128i column = _mm_and_si128(_mm_srli_epi32(u, 15), _mm_set1_epi32(511));
    return _mm_or_si128(_mm_slli_epi32(row, 9), column);
  } else {
    const __m128i column = _mm_and_si128(_mm_srli_epi32(u, 16), _mm_set1_epi32(255));
    return _mm_or_si128(_mm_slli_epi32(row, 8), column);
  }
}

// Four texels plus their four lifts (16-bit lanes, already within
// -255..255), each channel clamped to 0..255; the spare byte is cleared.
__m128i liftFour(__m128i texels, __m128i lifts) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i pairs = _mm_unpacklo_epi16(lifts, lifts);  // l0 l0 l1 l1 l2 l2 l3 l3
  const __m128i first = _mm_unpacklo_epi32(pairs, pairs);  // l0 x4, l1 x4
  const __m128i second = _mm_unpackhi_epi32(pairs, pairs); // l2 x4, l3 x4
  const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(texels, zero), first);
  const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(texels, zero), second);
  return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
}

template <class Shading>
void shadeRow(uint32_t* row, const uint32_t* texture, const PlaneWalk& u, const PlaneWalk& v, const PlaneWalk& b) {
  const PlaneLanes uLanes(u);
  const PlaneLanes vLanes(v);
  const PlaneLanes bLanes(b);
  alignas(16) int32_t index[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(index), texelIndices<Shading>(uLanes.low, vLanes.low));
  _mm_store_si128(reinterpret_cast<__m128i*>(index + 4), texelIndices<Shading>(uLanes.high, vLanes.high));
  const __m128i texelsLow = _mm_set_epi32(static_cast<int32_t>(texture[index[3]]), static_cast<int32_t>(texture[index[2]]),
                                          static_cast<int32_t>(texture[index[1]]), static_cast<int32_t>(texture[index[0]]));
  const __m128i texelsHigh = _mm_set_epi32(static_cast<int32_t>(texture[index[7]]), static_cast<int32_t>(texture[index[6]]),
                                           static_cast<int32_t>(texture[index[5]]), static_cast<int32_t>(texture[index[4]]));
  if constexpr (Shading::kSignedLift) {
    // The signed rule takes red from the whole word: a texel with its spare
    // byte set is left to the plain loop.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(_mm_or_si128(texelsLow, texelsHigh), 24),
                                          _mm_setzero_si128())) != 0xFFFF) {
      shadeRowPlain<Shading>(row, texture, u, v, b);
      return;
    }
  }
  // Lifts beyond +-255 saturate every channel either way.
  const __m128i limit = _mm_set1_epi16(255);
  __m128i lifts = _mm_packs_epi32(_mm_srai_epi32(bLanes.low, 8), _mm_srai_epi32(bLanes.high, 8));
  lifts = _mm_max_epi16(_mm_min_epi16(lifts, limit), _mm_sub_epi16(_mm_setzero_si128(), limit));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row), liftFour(texelsLow, lifts));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4), liftFour(texelsHigh, _mm_unpackhi_epi64(lifts, lifts)));
}

}  // namespace

template <class Shading>
void drawNodeGridSse2(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  forEachBlockRow(grid, out,
                               [texture](uint32_t* row, const PlaneWalk& u, const PlaneWalk& v, const PlaneWalk& b) {
                                 shadeRow<Shading>(row, texture, u, v, b);
                               });
}

#define VELMOR_DEFINE_DRAW_NODE_GRID(Rule) \
  template void drawNodeGridSse2<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);
VELMOR_NODE_GRID_RULES(VELMOR_DEFINE_DRAW_NODE_GRID)

VELMOR_LEVEL_END(Sse2)
}  // namespace node_blocks

#endif
