#include "boxes/procedural/node_grid.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "simd/avx2_blocks.h"
#include "simd/avx512_blocks.h"
#define VELMOR_NODE_GRID_AVX2 1
#endif

#include "raster/VLM_Surface.h"
#include "simd/cpu_features.h"

namespace {

// One plane's walk over a block: the left and right ends move down the
// block's sides, and each pixel row steps from left to right. Every step is
// an arithmetic shift of a wrapped 32-bit difference, so a U that wraps past
// the sign change between two nodes still steps the short way round.
struct PlaneWalk {
  int32_t left;
  int32_t right;
  int32_t stepLeft;
  int32_t stepRight;

  PlaneWalk(const std::array<int32_t, NodeGrid::kNodes>& plane, int32_t bx, int32_t by)
      : left(plane[NodeGrid::index(bx, by)]),
        right(plane[NodeGrid::index(bx + 1, by)]),
        stepLeft(shiftedWrappedDifference(plane[NodeGrid::index(bx, by + 1)], left, 3)),
        stepRight(shiftedWrappedDifference(plane[NodeGrid::index(bx + 1, by + 1)], right, 3)) {}

  int32_t rowStep() const { return shiftedWrappedDifference(right, left, 3); }
  void nextRow() {
    left = wrapAdd(left, stepLeft);
    right = wrapAdd(right, stepRight);
  }
};

// The 8 pixels of one block row, one at a time.
template <class Shading>
void shadeRowPlain(uint32_t* row, const uint32_t* texture, const PlaneWalk& u, const PlaneWalk& v,
                   const PlaneWalk& b) {
  int32_t uValue = u.left;
  int32_t vValue = v.left;
  int32_t bValue = b.left;
  const int32_t uStep = u.rowStep();
  const int32_t vStep = v.rowStep();
  const int32_t bStep = b.rowStep();
  for (int32_t x = 0; x < 8; ++x) {
    row[x] = Shading::shade(texture, uValue, vValue, bValue);
    uValue = wrapAdd(uValue, uStep);
    vValue = wrapAdd(vValue, vStep);
    bValue = wrapAdd(bValue, bStep);
  }
}

// Hands each of the 8 rows of block (bx, by) to shadeRow.
template <class ShadeRow>
void forEachRowOfBlock(const NodeGrid& grid, VLM_Surface& out, int32_t bx, int32_t by, ShadeRow shadeRow) {
  PlaneWalk u(grid.u, bx, by);
  PlaneWalk v(grid.v, bx, by);
  PlaneWalk b(grid.brightness, bx, by);
  uint32_t* row = out.pixels + (by * 8) * 512 + bx * 8;
  for (int32_t y = 0; y < 8; ++y) {
    shadeRow(row, u, v, b);
    u.nextRow();
    v.nextRow();
    b.nextRow();
    row += 512;
  }
}

// Walks every block and hands each of its 8 rows to shadeRow.
template <class ShadeRow>
void forEachBlockRow(const NodeGrid& grid, VLM_Surface& out, ShadeRow shadeRow) {
  for (int32_t by = 0; by < NodeGrid::kRows - 1; ++by) {
    for (int32_t bx = 0; bx < NodeGrid::kColumns - 1; ++bx) forEachRowOfBlock(grid, out, bx, by, shadeRow);
  }
}

#if defined(__SSE2__)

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
void shadeRowFast(uint32_t* row, const uint32_t* texture, const PlaneWalk& u, const PlaneWalk& v,
                  const PlaneWalk& b) {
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

#endif

#if defined(VELMOR_NODE_GRID_AVX2)

// A whole block at once, column by column: lane y of a vector holds pixel
// row y of the block, so the eight rows step across the block together and
// a transpose at the end turns the eight columns into eight row stores.
// Wrapped additions of a step y times equal one wrapped multiplication, so
// the row starts are formed directly instead of by repeated adds.

// One side of a block (a node column between node rows by and by + 1) for
// the eight pixel rows: top + y * ((bottom - top) >> 3), wrapped.
__attribute__((target("avx2"))) inline __m256i blockSide(const int32_t* plane, int32_t col, int32_t by,
                                                         __m256i rows) {
  const int32_t top = plane[NodeGrid::index(col, by)];
  const int32_t step = shiftedWrappedDifference(plane[NodeGrid::index(col, by + 1)], top, 3);
  return _mm256_add_epi32(_mm256_set1_epi32(top), _mm256_mullo_epi32(_mm256_set1_epi32(step), rows));
}

template <class Shading>
__attribute__((target("avx2"))) inline __m256i texelIndicesAvx2(__m256i u, __m256i v) {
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
__attribute__((target("avx2"))) inline __m256i liftBytesOfTwo(__m256i first, __m256i second) {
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
__attribute__((target("avx2"))) inline __m256i liftEight(__m256i texels, __m256i liftBytes) {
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

template <class Shading>
__attribute__((target("avx2"))) void drawNodeGridAvx2(const NodeGrid& grid, const uint32_t* texture,
                                                      VLM_Surface& out) {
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
        const __m256i texel0 = _mm256_i32gather_epi32(texels, texelIndicesAvx2<Shading>(u, v), 4);
        const __m256i b0 = b;
        u = _mm256_add_epi32(u, uStep);
        v = _mm256_add_epi32(v, vStep);
        b = _mm256_add_epi32(b, bStep);
        const __m256i texel1 = _mm256_i32gather_epi32(texels, texelIndicesAvx2<Shading>(u, v), 4);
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
          forEachRowOfBlock(grid, out, bx, by,
                            [texture](uint32_t* row, const PlaneWalk& pu, const PlaneWalk& pv, const PlaneWalk& pb) {
                              shadeRowPlain<Shading>(row, texture, pu, pv, pb);
                            });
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

// Two blocks side by side at once, column by column as in the AVX2 loop:
// lanes 0..7 hold the pixel rows of block bx, lanes 8..15 those of block
// bx + 1, so every gather fetches sixteen texels (which pays better than
// eight per gather), and each of the eight rows ends in one 64-byte store.
// Only the pair's eight output rows are in flight, which the level-1 cache
// holds easily.

VELMOR_AVX512_CODE_BEGIN

// The sides of every block of one block row: for node column c, its eight
// values per plane down the block (blockSide), so that the sides of columns
// c and c + 1 are one 512-bit load.
struct BlockRowSides {
  alignas(64) __m256i u[NodeGrid::kColumns];
  alignas(64) __m256i v[NodeGrid::kColumns];
  alignas(64) __m256i b[NodeGrid::kColumns];
};

VELMOR_AVX512 inline __m512i sidesOfTwo(const __m256i* sides, int32_t col) {
  return _mm512_loadu_si512(reinterpret_cast<const void*>(sides + col));
}

template <class Shading>
VELMOR_AVX512 inline __m512i texelIndicesAvx512(__m512i u, __m512i v) {
  if constexpr (Shading::kWideTexture) {
    return _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(v, 7), _mm512_set1_epi32(255 << 9)),
                           _mm512_and_si512(_mm512_srli_epi32(u, 15), _mm512_set1_epi32(511)));
  } else {
    // Byte 2 of u becomes byte 0 of the index and byte 2 of v its byte 1,
    // as in texelIndicesAvx2; the second shuffle writes only byte 1.
    const __m512i uByte = _mm512_broadcast_i32x4(
        _mm_setr_epi8(2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128, -128, 14, -128, -128, -128));
    const __m512i vByte = _mm512_broadcast_i32x4(
        _mm_setr_epi8(-128, 2, -128, -128, -128, 6, -128, -128, -128, 10, -128, -128, -128, 14, -128, -128));
    constexpr __mmask64 kSecondBytes = 0x2222222222222222ull;
    return _mm512_mask_shuffle_epi8(_mm512_shuffle_epi8(u, uByte), kSecondBytes, v, vByte);
  }
}

// liftBytesOfTwo and liftEight on four 128-bit lanes instead of two: the
// packs and byte shuffles work within each 128-bit lane, so the byte layout
// per lane is the same.
VELMOR_AVX512 inline __m512i liftBytesOfTwoAvx512(__m512i first, __m512i second) {
  const __m512i a = _mm512_srai_epi32(first, kFixed8Shift);
  const __m512i b = _mm512_srai_epi32(second, kFixed8Shift);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i raise = _mm512_packs_epi32(a, b);
  const __m512i lower = _mm512_packs_epi32(_mm512_sub_epi32(zero, a), _mm512_sub_epi32(zero, b));
  return _mm512_packus_epi16(raise, lower);
}

template <int kColumn>
VELMOR_AVX512 inline __m512i liftSixteen(__m512i texels, __m512i liftBytes) {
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
VELMOR_AVX512 inline void transposeTwo8(__m512i (&m)[8]) {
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

template <class Shading>
VELMOR_AVX512 void drawNodeGridAvx512(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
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
        const __m512i texel0 = _mm512_i32gather_epi32(texelIndicesAvx512<Shading>(u, v), texels, 4);
        const __m512i b0 = b;
        u = _mm512_add_epi32(u, uStep);
        v = _mm512_add_epi32(v, vStep);
        b = _mm512_add_epi32(b, bStep);
        const __m512i texel1 = _mm512_i32gather_epi32(texelIndicesAvx512<Shading>(u, v), texels, 4);
        if constexpr (Shading::kSignedLift) spare = _mm512_or_si512(spare, _mm512_or_si512(texel0, texel1));
        const __m512i liftBytes = liftBytesOfTwoAvx512(b0, b);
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
          forEachRowOfBlock(grid, out, bx + half, by,
                            [texture](uint32_t* pixels, const PlaneWalk& pu, const PlaneWalk& pv, const PlaneWalk& pb) {
                              shadeRowPlain<Shading>(pixels, texture, pu, pv, pb);
                            });
        }
      }
    }
  }
}

VELMOR_AVX512_CODE_END

#endif

}  // namespace

template <class Shading>
void drawNodeGridPlain(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  forEachBlockRow(grid, out, [texture](uint32_t* row, const PlaneWalk& u, const PlaneWalk& v, const PlaneWalk& b) {
    shadeRowPlain<Shading>(row, texture, u, v, b);
  });
}

template <class Shading>
void drawNodeGrid(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  // A texture that is the output itself (or part of it) is read as the
  // plain loop reads it, pixel by pixel between the writes.
  if (out.sharesPixelsWith(texture, Shading::kMinTexels)) {
    drawNodeGridPlain<Shading>(grid, texture, out);
    return;
  }
#if defined(VELMOR_NODE_GRID_AVX2)
  if (cpu_features::hasAvx512()) {
    drawNodeGridAvx512<Shading>(grid, texture, out);
    return;
  }
  if (cpu_features::hasAvx2()) {
    drawNodeGridAvx2<Shading>(grid, texture, out);
    return;
  }
#endif
#if defined(__SSE2__)
  forEachBlockRow(grid, out, [texture](uint32_t* row, const PlaneWalk& u, const PlaneWalk& v, const PlaneWalk& b) {
    shadeRowFast<Shading>(row, texture, u, v, b);
  });
#else
  drawNodeGridPlain<Shading>(grid, texture, out);
#endif
}

#define VELMOR_DEFINE_NODE_GRID_RULE(Rule)                                              \
  template void drawNodeGridPlain<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&); \
  template void drawNodeGrid<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);
VELMOR_DEFINE_NODE_GRID_RULE(SignedShading)
VELMOR_DEFINE_NODE_GRID_RULE(SaturatingShading)
VELMOR_DEFINE_NODE_GRID_RULE(WideTextureShading)
