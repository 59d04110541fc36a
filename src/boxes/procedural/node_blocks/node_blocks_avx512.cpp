#include "boxes/procedural/node_blocks/node_blocks.h"
#include "boxes/procedural/node_blocks/node_blocks_setup.h"
#include "raster/VLM_Surface.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace node_blocks {
VELMOR_LEVEL_BEGIN(Avx512)

// Two blocks side by side at once, column by column as in the AVX2 loop:
// lanes 0..7 hold the pixel rows of block bx, lanes 8..15 those of block
// bx + 1, so every gather fetches sixteen texels (which pays better than
// eight per gather), and each of the eight rows ends in one 64-byte store.
// Only the pair's eight output rows are in flight, which the level-1 cache
// holds easily.

namespace {

#include "boxes/procedural/node_blocks/node_blocks_block_side.h"

// The sides of every block of one block row: for node column c, its eight
// values per plane down the block (blockSide), so that the sides of columns
// c and c + 1 are one 512-bit load.
struct BlockRowSides {
  alignas(64) __m256i u[NodeGrid::kColumns];
  alignas(64) __m256i v[NodeGrid::kColumns];
  alignas(64) __m256i b[NodeGrid::kColumns];
};

inline __m512i sidesOfTwo(const __m256i* sides, int32_t col) {
  return _mm512_loadu_si512(reinterpret_cast<const void*>(sides + col));
}

template <class Shading>
inline __m512i texelIndices(__m512i u, __m512i v) {
  if constexpr (Shading::kWideTexture) {
    return _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(v, 7), _mm512_set1_epi32(255 << 9)),
                           _mm512_and_si512(_mm512_srli_epi32(u, 15), _mm512_set1_epi32(511)));
  } else {
    // Byte 2 of u becomes byte 0 of the index and byte 2 of v its byte 1,
    // as in the AVX2 tier; the second shuffle writes only byte 1.
    const __m512i uByte = _mm512_broadcast_i32x4(
        _mm_setr_epi8(2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128, -128, 14, -128, -128, -128));
    const __m512i vByte = _mm512_broadcast_i32x4(
        _mm_setr_epi8(-128, 2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128, -128, 14, -128, -128));
    constexpr __mmask64 kSecondBytes = 0x2222222222222222ull;
    return _mm512_mask_shuffle_epi8(_mm512_shuffle_epi8(u, uByte), kSecondBytes, v, vByte);
  }
}

// The AVX2 tier's liftBytesOfTwo and liftEight on four 128-bit lanes instead of two: the
// packs and byte shuffles work within each 128-bit lane, so the byte layout
// per lane is the same.
inline __m512i liftBytesOfTwo(__m512i first, __m512i second) {
  const __m512i a = _mm512_srai_epi32(first, kFixed8Shift);
  const __m512i b = _mm512_srai_epi32(second, kFixed8Shift);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i raise = _mm512_packs_epi32(a, b);
  const __m512i lower = _mm512_packs_epi32(_mm512_sub_epi32(zero, a), _mm512_sub_epi32(zero, b));
  return _mm512_packus_epi16(raise, lower);
}

template <int kColumn>
inline __m512i liftSixteen(__m512i texels, __m512i liftBytes) {
  constexpr char r = kColumn * 4;
  constexpr char l = 8 + kColumn * 4;
  constexpr char z = -128;
  const __m512i raiseSpread = _mm512_broadcast_i32x4(
      _mm_setr_epi8(r, r, r, z, r + 1, r + 1, r + 1, z, r + 2, r + 2, r + 2, z, r + 3, r + 3, r + 3, z));
  const __m512i lowerSpread = _mm512_broadcast_i32x4(
      _mm_setr_epi8(l, l, l, z, l + 1, l + 1, l + 1, z, l + 2, l + 2, l + 2, z, l + 3, l + 3, l + 3, z));
  // The subtraction clears the spare bytes as it goes.
  constexpr __mmask64 kChannelBytes = 0x7777777777777777ull;
  return _mm512_maskz_subs_epu8(kChannelBytes, _mm512_adds_epu8(texels, _mm512_shuffle_epi8(liftBytes, raiseSpread)),
                                _mm512_shuffle_epi8(liftBytes, lowerSpread));
}

// Eight column vectors of two blocks (lanes 0..7 block 0, 8..15 block 1)
// into eight row vectors (pixels 0..7 of block 0, then of block 1): the
// AVX2 transpose in each 256-bit half, its last step gathering the 128-bit
// pieces across both halves.
inline void transposeTwo8(__m512i (&m)[8]) {
  const __m512i t0 = _mm512_unpacklo_epi32(m[0], m[1]);
  const __m512i t1 = _mm512_unpackhi_epi32(m[0], m[1]);
  const __m512i t2 = _mm512_unpacklo_epi32(m[2], m[3]);
  const __m512i t3 = _mm512_unpackhi_epi32(m[2], m[3]);
  const __m512i t4 = _mm512_unpacklo_epi32(m[4], m[5]);
  const __m512i t5 = _mm512_unpackhi_epi32(m[4], m[5]);
  const __m512i t6 = _mm512_unpacklo_epi32(m[6], m[7]);
  const __m512i t7 = _mm512_unpackhi_epi32(m[6], m[7]);
  const __m512i u0 = _mm512_unpacklo_epi64(t0, t2);
  const __m512i u1 = _mm512_unpackhi_epi64(t0, t2);
  const __m512i u2 = _mm512_unpacklo_epi64(t1, t3);
  const __m512i u3 = _mm512_unpackhi_epi64(t1, t3);
  const __m512i u4 = _mm512_unpacklo_epi64(t4, t6);
  const __m512i u5 = _mm512_unpackhi_epi64(t4, t6);
  const __m512i u6 = _mm512_unpacklo_epi64(t5, t7);
  const __m512i u7 = _mm512_unpackhi_epi64(t5, t7);
  // 128-bit pieces 0 and 2 hold rows 0..3 of the two blocks, 1 and 3 rows
  // 4..7; u0..u3 the first four pixels, u4..u7 the last four.
  const __m512i upper = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
  const __m512i lower = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
  m[0] = _mm512_permutex2var_epi64(u0, upper, u4);
  m[1] = _mm512_permutex2var_epi64(u1, upper, u5);
  m[2] = _mm512_permutex2var_epi64(u2, upper, u6);
  m[3] = _mm512_permutex2var_epi64(u3, upper, u7);
  m[4] = _mm512_permutex2var_epi64(u0, lower, u4);
  m[5] = _mm512_permutex2var_epi64(u1, lower, u5);
  m[6] = _mm512_permutex2var_epi64(u2, lower, u6);
  m[7] = _mm512_permutex2var_epi64(u3, lower, u7);
}

}  // namespace

template <class Shading>
void drawNodeGridAvx512(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  const __m256i rows = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const int* const texels = reinterpret_cast<const int*>(texture);
  BlockRowSides sides;
  for (int32_t by = 0; by < NodeGrid::kRows - 1; ++by) {
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      sides.u[col] = blockSide(grid.u.data(), col, by, rows);
      sides.v[col] = blockSide(grid.v.data(), col, by, rows);
      sides.b[col] = blockSide(grid.brightness.data(), col, by, rows);
    }
    for (int32_t bx = 0; bx < NodeGrid::kColumns - 1; bx += 2) {
      __m512i u = sidesOfTwo(sides.u, bx);
      __m512i v = sidesOfTwo(sides.v, bx);
      __m512i b = sidesOfTwo(sides.b, bx);
      const __m512i uStep = _mm512_srai_epi32(_mm512_sub_epi32(sidesOfTwo(sides.u, bx + 1), u), 3);
      const __m512i vStep = _mm512_srai_epi32(_mm512_sub_epi32(sidesOfTwo(sides.v, bx + 1), v), 3);
      const __m512i bStep = _mm512_srai_epi32(_mm512_sub_epi32(sidesOfTwo(sides.b, bx + 1), b), 3);
      __m512i column[8];
      __m512i spare = _mm512_setzero_si512();
      for (int32_t x = 0; x < 8; x += 2) {
        const __m512i texel0 = _mm512_i32gather_epi32(texelIndices<Shading>(u, v), texels, 4);
        const __m512i b0 = b;
        u = _mm512_add_epi32(u, uStep);
        v = _mm512_add_epi32(v, vStep);
        b = _mm512_add_epi32(b, bStep);
        const __m512i texel1 = _mm512_i32gather_epi32(texelIndices<Shading>(u, v), texels, 4);
        if constexpr (Shading::kSignedLift) spare = _mm512_or_si512(spare, _mm512_or_si512(texel0, texel1));
        const __m512i liftBytes = liftBytesOfTwo(b0, b);
        column[x] = liftSixteen<0>(texel0, liftBytes);
        column[x + 1] = liftSixteen<1>(texel1, liftBytes);
        u = _mm512_add_epi32(u, uStep);
        v = _mm512_add_epi32(v, vStep);
        b = _mm512_add_epi32(b, bStep);
      }
      transposeTwo8(column);
      uint32_t* const row = out.pixels + (by * 8) * 512 + bx * 8;
      for (int32_t r = 0; r < 8; ++r) _mm512_storeu_si512(reinterpret_cast<void*>(row + r * 512), column[r]);
      if constexpr (Shading::kSignedLift) {
        // The signed rule takes red from the whole word: a block with a
        // texel whose spare byte is set is drawn again by the plain loop.
        const uint32_t spareLanes =
            _mm512_test_epi32_mask(spare, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u)));
        for (int32_t half = 0; half < 2; ++half) {
          if (((spareLanes >> (8 * half)) & 0xFFu) == 0) continue;
          drawBlockPlain<Shading>(grid, texture, out, bx + half, by);
        }
      }
    }
  }
}

#define VELMOR_DEFINE_DRAW_NODE_GRID(Rule) \
  template void drawNodeGridAvx512<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);
VELMOR_NODE_GRID_RULES(VELMOR_DEFINE_DRAW_NODE_GRID)

VELMOR_LEVEL_END(Avx512)
}  // namespace node_blocks

#endif
