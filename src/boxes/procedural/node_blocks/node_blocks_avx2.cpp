#include "boxes/procedural/node_blocks/node_blocks.h"
#include "boxes/procedural/node_blocks/node_blocks_setup.h"
#include "raster/VLM_Surface.h"
#include "simd/avx2_blocks.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace node_blocks {
VELMOR_LEVEL_BEGIN(Avx2)

// A whole block at once, column by column: lane y of a vector holds pixel
// row y of the block, so the eight rows step across the block together and
// a transpose at the end turns the eight columns into eight row stores.

namespace {

#include "boxes/procedural/node_blocks/node_blocks_block_side.h"

template <class Shading>
inline __m256i texelIndices(__m256i u, __m256i v) {
  if constexpr (Shading::kWideTexture) {
    // ((v >> 16) & 255) * 512 + ((u >> 15) & 511)
    return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 7), _mm256_set1_epi32(255 << 9)),
                           _mm256_and_si256(_mm256_srli_epi32(u, 15), _mm256_set1_epi32(511)));
  } else {
    // ((v >> 16) & 255) * 256 + ((u >> 16) & 255): byte 2 of u becomes byte
    // 0 of the index and byte 2 of v its byte 1.
    const __m256i uByte = _mm256_setr_epi8(2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128, -128, 14, -128,
                                           -128, -128, 2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128, -128,
                                           14, -128, -128, -128);
    const __m256i vByte = _mm256_setr_epi8(-128, 2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128, -128, 14,
                                           -128, -128, -128, 2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128,
                                           -128, 14, -128, -128);
    return _mm256_or_si256(_mm256_shuffle_epi8(u, uByte), _mm256_shuffle_epi8(v, vByte));
  }
}

// The lifts of two columns as bytes: each lane's brightness >> 8, clamped
// to 0..255 for the raise and its negation clamped likewise for the
// lowering (one of the two is always zero). The saturating packs do the
// clamps; the first must be the signed one, since the second reads its
// 16-bit results as signed (a lift of 32768 or more packed unsigned would
// come out as no lift at all). Within each 128-bit half, bytes 0..3 are the first column's
// raises, 4..7 the second's, 8..11 and 12..15 their lowerings.
inline __m256i liftBytesOfTwo(__m256i first, __m256i second) {
  const __m256i a = _mm256_srai_epi32(first, kFixed8Shift);
  const __m256i b = _mm256_srai_epi32(second, kFixed8Shift);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i raise = _mm256_packs_epi32(a, b);
  const __m256i lower = _mm256_packs_epi32(_mm256_sub_epi32(zero, a), _mm256_sub_epi32(zero, b));
  return _mm256_packus_epi16(raise, lower);
}

// Adds one column's lifts (column 0 or 1 of liftBytesOfTwo) to the three
// channels of its texels, saturating at 0 and 255, and clears the spare
// byte.
template <int kColumn>
inline __m256i liftEight(__m256i texels, __m256i liftBytes) {
  constexpr char r = kColumn * 4;
  constexpr char l = 8 + kColumn * 4;
  constexpr char z = -128;
  const __m256i raiseSpread = _mm256_setr_epi8(r, r, r, z, r + 1, r + 1, r + 1, z, r + 2, r + 2, r + 2, z, r + 3,
                                               r + 3, r + 3, z, r, r, r, z, r + 1, r + 1, r + 1, z, r + 2, r + 2,
                                               r + 2, z, r + 3, r + 3, r + 3, z);
  const __m256i lowerSpread = _mm256_setr_epi8(l, l, l, z, l + 1, l + 1, l + 1, z, l + 2, l + 2, l + 2, z, l + 3,
                                               l + 3, l + 3, z, l, l, l, z, l + 1, l + 1, l + 1, z, l + 2, l + 2,
                                               l + 2, z, l + 3, l + 3, l + 3, z);
  const __m256i lifted = _mm256_subs_epu8(_mm256_adds_epu8(texels, _mm256_shuffle_epi8(liftBytes, raiseSpread)),
                                          _mm256_shuffle_epi8(liftBytes, lowerSpread));
  return _mm256_and_si256(lifted, _mm256_set1_epi32(0x00FFFFFF));
}

}  // namespace

template <class Shading>
void drawNodeGridAvx2(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  const __m256i rows = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const int* const texels = reinterpret_cast<const int*>(texture);
  for (int32_t by = 0; by < NodeGrid::kRows - 1; ++by) {
    __m256i uLeft = blockSide(grid.u.data(), 0, by, rows);
    __m256i vLeft = blockSide(grid.v.data(), 0, by, rows);
    __m256i bLeft = blockSide(grid.brightness.data(), 0, by, rows);
    for (int32_t bx = 0; bx < NodeGrid::kColumns - 1; ++bx) {
      const __m256i uRight = blockSide(grid.u.data(), bx + 1, by, rows);
      const __m256i vRight = blockSide(grid.v.data(), bx + 1, by, rows);
      const __m256i bRight = blockSide(grid.brightness.data(), bx + 1, by, rows);
      const __m256i uStep = _mm256_srai_epi32(_mm256_sub_epi32(uRight, uLeft), 3);
      const __m256i vStep = _mm256_srai_epi32(_mm256_sub_epi32(vRight, vLeft), 3);
      const __m256i bStep = _mm256_srai_epi32(_mm256_sub_epi32(bRight, bLeft), 3);
      __m256i u = uLeft;
      __m256i v = vLeft;
      __m256i b = bLeft;
      __m256i column[8];
      __m256i spare = _mm256_setzero_si256();
      for (int32_t x = 0; x < 8; x += 2) {
        const __m256i texel0 = _mm256_i32gather_epi32(texels, texelIndices<Shading>(u, v), 4);
        const __m256i b0 = b;
        u = _mm256_add_epi32(u, uStep);
        v = _mm256_add_epi32(v, vStep);
        b = _mm256_add_epi32(b, bStep);
        const __m256i texel1 = _mm256_i32gather_epi32(texels, texelIndices<Shading>(u, v), 4);
        if constexpr (Shading::kSignedLift) spare = _mm256_or_si256(spare, _mm256_or_si256(texel0, texel1));
        const __m256i liftBytes = liftBytesOfTwo(b0, b);
        column[x] = liftEight<0>(texel0, liftBytes);
        column[x + 1] = liftEight<1>(texel1, liftBytes);
        u = _mm256_add_epi32(u, uStep);
        v = _mm256_add_epi32(v, vStep);
        b = _mm256_add_epi32(b, bStep);
      }
      uLeft = uRight;
      vLeft = vRight;
      bLeft = bRight;
      if constexpr (Shading::kSignedLift) {
        // The signed rule takes red from the whole word: a block with a
        // texel whose spare byte is set is left to the plain loop.
        if (!_mm256_testz_si256(spare, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)))) {
          drawBlockPlain<Shading>(grid, texture, out, bx, by);
          continue;
        }
      }
      // Columns to rows.
      avx2_blocks::transpose8(column);
      __m256i* row = reinterpret_cast<__m256i*>(out.pixels + (by * 8) * 512 + bx * 8);
      constexpr int32_t kRowStride = 512 / 8;
      for (int32_t r = 0; r < 8; ++r) _mm256_storeu_si256(row + r * kRowStride, column[r]);
    }
  }
}

#define VELMOR_DEFINE_DRAW_NODE_GRID(Rule) \
  template void drawNodeGridAvx2<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);
VELMOR_NODE_GRID_RULES(VELMOR_DEFINE_DRAW_NODE_GRID)

VELMOR_LEVEL_END(Avx2)
}  // namespace node_blocks

#endif
