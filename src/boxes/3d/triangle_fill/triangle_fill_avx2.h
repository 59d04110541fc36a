#pragma once
// The AVX2 tier's drawing of a run and its set-up of a triangle, which the
// AVX-512 tier uses as well (a run of rows whose texels move steeply, the
// triangle's slopes and corners). The AVX2 tier draws exactly what the
// plain tier draws, with these changes of method, besides those of the
// scalar tier: the rows of a part are set up eight at a time in the lanes
// of a few vectors (edge columns, per-pixel steps by a double division,
// clipped ends), and the spans are then drawn eight pixels at a time with
// clamped texel positions, read through a window of plain loads when the
// run's steps keep a group's texels close together and one by one
// otherwise; a run ends with a group over its last eight pixels (rewriting
// some with the same texels) rather than pixel by pixel, and a triangle,
// each part's next eight rows and each triangle of a list are set up before
// what comes before them is drawn, since branches that the processor cannot
// foresee and the latency of the divisions, not the pixel work, bound these
// loops.

#include <cstdint>

#include "boxes/3d/triangle_fill/triangle_fill_setup.h"
#include "math/fixed_point.h"
#include "simd/avx2_blocks.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace triangle_fill {
VELMOR_LEVEL_BEGIN(Avx2)

// Eight texels of a group, read with two plain loads instead of one load
// per texel when the group's texels lie within eight columns of one texel
// row and the next (at 1:1 scale and small turns, most groups of a run):
// `base` is the group's lowest row and column, and lane k's texel sits
// `offset` texels after it, that is in row offset / TW, column offset % TW
// of the 2 x 8 window. Returns false, and leaves *texelsOut alone, when the
// group does not fit the window or the window would reach past the
// texture's last texel.
template <int32_t TW>
__attribute__((always_inline)) inline bool windowFetchAvx2(const uint32_t* texels,
                                                           uint32_t texelCount, __m256i base,
                                                           __m256i offset, __m256i* texelsOut) {
  constexpr int kRowBitShift = TW == 512 ? 9 : 8;
  // Offsets are unsigned: a lane left of or above the base shows as a huge
  // one, and fails like a lane too far away.
  const uint32_t first = static_cast<uint32_t>(_mm256_cvtsi256_si32(base));
  if (_mm256_testz_si256(offset, _mm256_set1_epi32(~7))) {
    if (first > texelCount - 8) return false;
    const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + first));
    *texelsOut = _mm256_permutevar8x32_epi32(row, offset);
    return true;
  }
  if (!_mm256_testz_si256(offset, _mm256_set1_epi32(~(TW | 7))) || first > texelCount - 8 - TW) return false;
  const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + first));
  const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + first + TW));
  // The row bit moved to each lane's sign picks the lower row's texel.
  const __m256 fromLower = _mm256_castsi256_ps(_mm256_slli_epi32(offset, 31 - kRowBitShift));
  *texelsOut = _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(upper, offset)),
                       _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lower, offset)), fromLower));
  return true;
}

// The texel index of a group's lowest row and column, in every lane.
template <int32_t TW>
__attribute__((always_inline)) inline __m256i windowBaseAvx2(__m256i columns, __m256i rows,
                                                             __m256i columnLane, __m256i rowLane) {
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  return _mm256_add_epi32(_mm256_slli_epi32(_mm256_permutevar8x32_epi32(rows, rowLane), kRowShift),
                          _mm256_permutevar8x32_epi32(columns, columnLane));
}

// The texel indices of one group, each position clamped to the texture as
// the plain filler clamps it: every lane, wanted or not, names a texel
// inside the texture.
template <int32_t TW>
__attribute__((always_inline)) inline __m256i clampedIndexAvx2(__m256i uu, __m256i vv,
                                                               __m256i& columns, __m256i& rows) {
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  const __m256i zero = _mm256_setzero_si256();
  columns = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(uu, 16), zero), _mm256_set1_epi32(TW - 1));
  rows = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(vv, 16), zero), _mm256_set1_epi32(255));
  return _mm256_add_epi32(_mm256_slli_epi32(rows, kRowShift), columns);
}

// Writes the eight texels of a whole group, through the window when the
// run's steps let its groups fit (kTryWindow; `columnLane` and `rowLane`
// name the lanes that hold the lowest column and row, lane 0 or 7, the
// positions moving monotonically), otherwise, or when the window would
// reach past the texture, one texel at a time, which beats a gather here.
template <int32_t TW, bool kTryWindow>
__attribute__((always_inline)) inline void writeGroupAvx2(const uint32_t* texels, uint32_t* out,
                                                          __m256i uu, __m256i vv, __m256i columnLane,
                                                          __m256i rowLane) {
  constexpr uint32_t kTexelCount = static_cast<uint32_t>(TW) * 256;
  __m256i columns, rows;
  const __m256i index = clampedIndexAvx2<TW>(uu, vv, columns, rows);
  if constexpr (kTryWindow) {
    const __m256i first = windowBaseAvx2<TW>(columns, rows, columnLane, rowLane);
    __m256i fetched;
    if (windowFetchAvx2<TW>(texels, kTexelCount, first, _mm256_sub_epi32(index, first), &fetched)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), fetched);
      return;
    }
  }
  // Measured: the vector and its one store pay on the picture, eight stores
  // of their own on the environment maps.
  if constexpr (TW == 512) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), avx2_blocks::fetchByIndex8(texels, index));
  } else {
    avx2_blocks::copyByIndex8(out, texels, index);
  }
}

// start + j * slope in lane j, wrapped as j additions would wrap it.
__attribute__((always_inline)) inline __m256i alongLanesAvx2(Fixed16 start, Fixed16 slope) {
  return _mm256_add_epi32(_mm256_set1_epi32(start),
                          _mm256_mullo_epi32(_mm256_set1_epi32(slope), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}
__attribute__((always_inline)) inline __m256i eightStepsAvx2(Fixed16 slope) {
  return _mm256_set1_epi32(wrapMul(slope, 8));
}

// The groups of a run of eight pixels or more: the whole groups from the
// first pixel on, then one over the last eight (uLast, vLast).
template <int32_t TW, bool kTryWindow>
__attribute__((always_inline)) inline void writeGroupsAvx2(
    const uint32_t* texels, uint32_t* out, int32_t count, __m256i uu, __m256i vv, __m256i uLast, __m256i vLast,
    __m256i uEight, __m256i vEight, __m256i columnLane, __m256i rowLane) {
  writeGroupAvx2<TW, kTryWindow>(texels, out, uu, vv, columnLane, rowLane);
  for (int32_t k = 8; k + 8 < count; k += 8) {
    uu = _mm256_add_epi32(uu, uEight);
    vv = _mm256_add_epi32(vv, vEight);
    writeGroupAvx2<TW, kTryWindow>(texels, out + k, uu, vv, columnLane, rowLane);
  }
  writeGroupAvx2<TW, kTryWindow>(texels, out + count - 8, uLast, vLast, columnLane, rowLane);
}

// A run of `count` pixels from `out` on, eight at a time: lane k holds pixel
// k of the current group, u + k * du with the same wrapped arithmetic as the
// repeated additions, clamped per lane. A run shorter than a group is
// written one pixel at a time (blending a group into the frame measured
// slower). Only for a texture apart from the frame: a texel written by an
// earlier pixel of the run would otherwise be read before (or again after)
// it is written.
template <int32_t TW>
__attribute__((always_inline)) inline void texturedRunAvx2(const uint32_t* texels, uint32_t* out,
                                                           int32_t count, Fixed16 u, Fixed16 v,
                                                           Fixed16 du, Fixed16 dv) {
  const __m256i duLanes = _mm256_set1_epi32(du);
  const __m256i dvLanes = _mm256_set1_epi32(dv);
  const __m256i uStart = alongLanesAvx2(u, du);
  const __m256i vStart = alongLanesAvx2(v, dv);
  const __m256i uEight = eightStepsAvx2(du);
  const __m256i vEight = eightStepsAvx2(dv);
  // Lane 7 for a step below 0, lane 0 otherwise.
  const __m256i columnLane = _mm256_and_si256(_mm256_srai_epi32(duLanes, 31), _mm256_set1_epi32(7));
  const __m256i rowLane = _mm256_and_si256(_mm256_srai_epi32(dvLanes, 31), _mm256_set1_epi32(7));
  if (count < 8) {
    // Overlapping writes, as for the longer runs below but pixel by pixel:
    // four from the start and four to the end, or for one to three pixels
    // the first, the middle and the last; so no loop whose length varies
    // from run to run.
    __m256i columns, rows;
    alignas(32) uint32_t index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), clampedIndexAvx2<TW>(uStart, vStart, columns, rows));
    if (count >= 4) {
      const int32_t back = count - 4;
      out[0] = texels[index[0]];
      out[1] = texels[index[1]];
      out[2] = texels[index[2]];
      out[3] = texels[index[3]];
      out[back] = texels[index[back]];
      out[back + 1] = texels[index[back + 1]];
      out[back + 2] = texels[index[back + 2]];
      out[back + 3] = texels[index[back + 3]];
    } else {
      out[0] = texels[index[0]];
      out[count >> 1] = texels[index[count >> 1]];
      out[count - 1] = texels[index[count - 1]];
    }
    return;
  }
  // The whole groups, then one over the run's last eight pixels, which
  // rewrites some pixels before them with the very texels they already got:
  // no pixel-by-pixel end. The last group's positions are those of its
  // first pixel, count - 8 steps on, wrapped as the additions would wrap.
  const __m256i backSteps = _mm256_set1_epi32(count - 8);
  const __m256i uLast = _mm256_add_epi32(uStart, _mm256_mullo_epi32(duLanes, backSteps));
  const __m256i vLast = _mm256_add_epi32(vStart, _mm256_mullo_epi32(dvLanes, backSteps));
  // With |du| <= 1 and 7 |dv| <= 1 (in texels) a group's texels lie within
  // eight columns of two texel rows, and the window holds all of them
  // (unless it would reach past the texture); other runs are read one
  // texel at a time throughout. Deciding per run rather than per group
  // keeps the branch predictable.
  if (TW == 512 && static_cast<uint32_t>(du) + 65536u <= 131072u && static_cast<uint32_t>(dv) + 9362u <= 18724u) {
    writeGroupsAvx2<TW, true>(texels, out, count, uStart, vStart, uLast, vLast, uEight, vEight, columnLane, rowLane);
  } else {
    writeGroupsAvx2<TW, false>(texels, out, count, uStart, vStart, uLast, vLast, uEight, vEight, columnLane,
                               rowLane);
  }
}

// A corner's x, y, u and v as four doubles.
__attribute__((always_inline)) inline __m256d cornerLanesAvx2(const Corner& c) {
  return _mm256_cvtps_pd(_mm_loadu_ps(&c.x));
}

// The slopes of the edge from corner a to corner b in the lanes of x, y, u
// and v (y's lane is of no use), each formed as edgeSlopes forms it; all 0
// for an edge of no height.
__attribute__((always_inline)) inline __m128i edgeSlopeLanesAvx2(__m256d a, __m256d b) {
  const __m256d rise = _mm256_sub_pd(b, a);
  const __m256d height = _mm256_permute4x64_pd(rise, 0x55);
  const __m128i slopes =
      _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_mul_pd(rise, _mm256_set1_pd(65536.0)), height));
  return _mm256_cvtsd_f64(height) == 0.0 ? _mm_setzero_si128() : slopes;
}

// The edge from corner a with the slopes of `slopes`, placed at `row`, as
// TexturedEdge::at places it.
__attribute__((always_inline)) inline TexturedEdge edgeAtAvx2(__m256d a, __m128i slopes,
                                                              int64_t row) {
  const __m256d above = _mm256_sub_pd(_mm256_permute4x64_pd(a, 0x55), _mm256_set1_pd(static_cast<double>(row)));
  const __m128i at = _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_mul_pd(a, _mm256_set1_pd(65536.0)),
                                                       _mm256_mul_pd(above, _mm256_cvtepi32_pd(slopes))));
  TexturedEdge e;
  e.x = wrapAdd(_mm_cvtsi128_si32(at), kHalfPixel);
  e.u = _mm_extract_epi32(at, 2);
  e.v = _mm_extract_epi32(at, 3);
  e.dx = _mm_cvtsi128_si32(slopes);
  e.du = _mm_extract_epi32(slopes, 2);
  e.dv = _mm_extract_epi32(slopes, 3);
  return e;
}

// What both vector set-ups start from: the corners and the slopes of the
// three edges in double lanes (the three divisions go out together), and
// the rows of the parts as texturedParts forms them.
struct TriangleLanes {
  __m256d p0, p1;
  __m128i longSlopes, upperSlopes, lowerSlopes;
  int64_t upperFirst, upperLast, middle, lowerFirst, lowerLast;
};

__attribute__((always_inline)) inline TriangleLanes triangleLanesAvx2(const Corner c[3]) {
  const __m256d p0 = cornerLanesAvx2(c[0]);
  const __m256d p1 = cornerLanesAvx2(c[1]);
  const __m256d p2 = cornerLanesAvx2(c[2]);
  const int64_t middle = truncated(static_cast<double>(c[1].y) + 0.5);
  return {p0,
          p1,
          edgeSlopeLanesAvx2(p0, p2),
          edgeSlopeLanesAvx2(p0, p1),
          edgeSlopeLanesAvx2(p1, p2),
          truncated(static_cast<double>(c[0].y) + 1.5),
          truncated(static_cast<double>(c[1].y) - 0.5),
          middle,
          middle + 1,
          truncated(static_cast<double>(c[2].y) + 0.5) - 1};
}

// Corners p and q exchanged when p lies lower (greater y), with blends
// instead of a branch: which of a piece's corners is highest varies from
// triangle to triangle, and a branch on it is mispredicted about as often
// as not.
__attribute__((always_inline)) inline void exchangeIfBelowAvx2(__m128& p, __m128& q) {
  const __m128 below = _mm_cmpgt_ps(_mm_shuffle_ps(p, p, 0x55), _mm_shuffle_ps(q, q, 0x55));
  const __m128 upper = _mm_blendv_ps(p, q, below);
  q = _mm_blendv_ps(q, p, below);
  p = upper;
}

// texturedCornersKept with the corners sorted by blends.
__attribute__((always_inline)) inline bool texturedCornersKeptAvx2(Corner c[3]) {
  if (tinyTriangle(c)) return false;
  __m128 c0 = _mm_loadu_ps(reinterpret_cast<const float*>(&c[0]));
  __m128 c1 = _mm_loadu_ps(reinterpret_cast<const float*>(&c[1]));
  __m128 c2 = _mm_loadu_ps(reinterpret_cast<const float*>(&c[2]));
  exchangeIfBelowAvx2(c1, c2);
  exchangeIfBelowAvx2(c0, c1);
  exchangeIfBelowAvx2(c1, c2);
  _mm_storeu_ps(reinterpret_cast<float*>(&c[0]), c0);
  _mm_storeu_ps(reinterpret_cast<float*>(&c[1]), c1);
  _mm_storeu_ps(reinterpret_cast<float*>(&c[2]), c2);
  if (truncated(static_cast<double>(c[0].y) + 1.5) == truncated(static_cast<double>(c[2].y) - 0.5)) return false;
  return c[0].y != c[2].y;
}

VELMOR_LEVEL_END(Avx2)
}  // namespace triangle_fill

#endif
