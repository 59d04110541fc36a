// The AVX2 tier of the textured fillers: see triangle_fill_avx2.h.

#include <algorithm>
#include <cstdint>

#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "boxes/3d/triangle_fill/triangle_fill_avx2.h"
#include "boxes/3d/triangle_fill/triangle_fill_setup.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace triangle_fill {
VELMOR_LEVEL_BEGIN(Avx2)
namespace {

// n / w in each lane, truncated toward zero, for 0 < w < 2^21 and any
// 32-bit n: through a double division (why that is exact: triangle_fill.h).
__attribute__((always_inline)) inline __m256i divideLanesAvx2(__m256i n, __m256i w) {
  const __m128i low = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n)),
                                                        _mm256_cvtepi32_pd(_mm256_castsi256_si128(w))));
  const __m128i high = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1)),
                                                         _mm256_cvtepi32_pd(_mm256_extracti128_si256(w, 1))));
  return _mm256_set_m128i(high, low);
}

// One span with its set-up done on its own (the middle row), as
// texturedSpanPlain sets it up.
template <int32_t TW>
__attribute__((always_inline)) inline void texturedSpanAvx2(const uint32_t* texels, uint32_t* pixels,
                                                            int64_t row, int32_t s, Fixed16 su,
                                                            Fixed16 sv, int32_t l, Fixed16 lu,
                                                            Fixed16 lv) {
  const SpanRun run = spanRun(s, su, sv, l, lu, lv);
  if (run.count == 0) return;
  texturedRunAvx2<TW>(texels, pixels + row * kFrameWidth + run.first, run.count, run.u, run.v, run.du, run.dv);
}

// The rows of one part, eight at a time: the set-ups of eight spans (edge
// columns, which edge is on the left, the per-pixel steps, the clipped
// ends and the texel position at the first drawn pixel) are made together
// in the lanes of a few vectors, then the spans are drawn one after the
// other. Lane j works on row r + j with the edges j steps on, wrapped as
// j additions of the slopes would wrap them. The set-ups of the next eight
// rows are made before the spans of these are drawn, and a triangle makes
// the first set-ups of both its parts before it draws either, so that the
// divisions run while spans are drawn.
struct EightSpans {
  alignas(32) int32_t offsets[8];
  alignas(32) int32_t counts[8];
  alignas(32) int32_t us[8];
  alignas(32) int32_t vs[8];
  alignas(32) int32_t dus[8];
  alignas(32) int32_t dvs[8];
  uint32_t drawn;
};

struct PartRowsAvx2 {
  __m256i shortX, shortU, shortV, longX, longU, longV;
  __m256i shortXStep, shortUStep, shortVStep, longXStep, longUStep, longVStep;
  int64_t top = 0;
  int64_t bottom = -1;
  EightSpans batches[2];
  // No rows to draw.
  void makeEmpty() {
    top = 0;
    bottom = -1;
  }
};

// The set-ups of rows r .. r + 7 (those up to the part's last row drawn),
// then the edges eight rows on.
__attribute__((always_inline)) inline void setUpEightRowsAvx2(PartRowsAvx2& p, EightSpans& b,
                                                              int64_t r) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i s = _mm256_srai_epi32(p.shortX, 16);
  const __m256i l = _mm256_srai_epi32(p.longX, 16);
  // The span starts at the edge on the left, with that edge's texel
  // position; on rows where both edges share a column nothing is drawn.
  const __m256i shortOnLeft = _mm256_cmpgt_epi32(l, s);
  const __m256i left = _mm256_min_epi32(s, l);
  const __m256i width = _mm256_sub_epi32(_mm256_max_epi32(s, l), left);
  const __m256i uLeft = _mm256_blendv_epi8(p.longU, p.shortU, shortOnLeft);
  const __m256i vLeft = _mm256_blendv_epi8(p.longV, p.shortV, shortOnLeft);
  const __m256i uRight = _mm256_blendv_epi8(p.shortU, p.longU, shortOnLeft);
  const __m256i vRight = _mm256_blendv_epi8(p.shortV, p.longV, shortOnLeft);
  // Empty rows divide by 1 instead of 0; their steps are never used.
  const __m256i divisor = _mm256_max_epi32(width, one);
  const __m256i du = divideLanesAvx2(_mm256_sub_epi32(uRight, uLeft), divisor);
  const __m256i dv = divideLanesAvx2(_mm256_sub_epi32(vRight, vLeft), divisor);
  const __m256i firstColumn = _mm256_max_epi32(left, zero);
  const __m256i lastDrawn = _mm256_min_epi32(_mm256_add_epi32(left, width), _mm256_set1_epi32(kFrameWidth - 1));
  const __m256i skipped = _mm256_sub_epi32(firstColumn, left);
  const __m256i count = _mm256_andnot_si256(_mm256_cmpeq_epi32(width, zero),
                                            _mm256_add_epi32(_mm256_sub_epi32(lastDrawn, firstColumn), one));
  const __m256i rowStart = _mm256_slli_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(r)), lanes), 9);
  const __m256i half = _mm256_set1_epi32(kHalfPixel);
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.offsets), _mm256_add_epi32(rowStart, firstColumn));
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.counts), count);
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.us),
                     _mm256_add_epi32(_mm256_add_epi32(uLeft, half), _mm256_mullo_epi32(skipped, du)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.vs),
                     _mm256_add_epi32(_mm256_add_epi32(vLeft, half), _mm256_mullo_epi32(skipped, dv)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.dus), du);
  _mm256_store_si256(reinterpret_cast<__m256i*>(b.dvs), dv);
  const int64_t rowsHere = std::min<int64_t>(8, p.bottom - r + 1);
  b.drawn = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(count, zero)))) &
            ((1u << rowsHere) - 1u);
  p.shortX = _mm256_add_epi32(p.shortX, p.shortXStep);
  p.shortU = _mm256_add_epi32(p.shortU, p.shortUStep);
  p.shortV = _mm256_add_epi32(p.shortV, p.shortVStep);
  p.longX = _mm256_add_epi32(p.longX, p.longXStep);
  p.longU = _mm256_add_epi32(p.longU, p.longUStep);
  p.longV = _mm256_add_epi32(p.longV, p.longVStep);
}

// Rows [first, last] between two edges placed at row `first`: the rows
// outside the frame are skipped (the edges move over them as if walked),
// and the first eight rows set up.
__attribute__((always_inline)) inline void beginPartAvx2(PartRowsAvx2& p, int64_t first,
                                                         int64_t last, TexturedEdge shortEdge,
                                                         TexturedEdge longEdge) {
  p.top = std::max<int64_t>(first, 0);
  p.bottom = std::min<int64_t>(last, kFrameHeight - 1);
  if (p.top > p.bottom) return;
  shortEdge.skip(p.top - first);
  longEdge.skip(p.top - first);
  p.shortX = alongLanesAvx2(shortEdge.x, shortEdge.dx);
  p.shortU = alongLanesAvx2(shortEdge.u, shortEdge.du);
  p.shortV = alongLanesAvx2(shortEdge.v, shortEdge.dv);
  p.longX = alongLanesAvx2(longEdge.x, longEdge.dx);
  p.longU = alongLanesAvx2(longEdge.u, longEdge.du);
  p.longV = alongLanesAvx2(longEdge.v, longEdge.dv);
  p.shortXStep = eightStepsAvx2(shortEdge.dx);
  p.shortUStep = eightStepsAvx2(shortEdge.du);
  p.shortVStep = eightStepsAvx2(shortEdge.dv);
  p.longXStep = eightStepsAvx2(longEdge.dx);
  p.longUStep = eightStepsAvx2(longEdge.du);
  p.longVStep = eightStepsAvx2(longEdge.dv);
  setUpEightRowsAvx2(p, p.batches[0], p.top);
}

template <int32_t TW>
void drawPartAvx2(const uint32_t* texels, uint32_t* pixels, PartRowsAvx2& p) {
  int current = 0;
  for (int64_t r = p.top; r <= p.bottom; r += 8) {
    if (r + 8 <= p.bottom) setUpEightRowsAvx2(p, p.batches[current ^ 1], r + 8);
    const EightSpans& b = p.batches[current];
    uint32_t drawn = b.drawn;
    while (drawn != 0) {
      const int j = __builtin_ctz(drawn);
      drawn &= drawn - 1;
      texturedRunAvx2<TW>(texels, pixels + b.offsets[j], b.counts[j], b.us[j], b.vs[j], b.dus[j], b.dvs[j]);
    }
    current ^= 1;
  }
}

// A kept triangle (corners sorted by height) made ready to draw: texturedParts
// with the slopes and edge positions of all edges formed in the lanes of
// double vectors, so that the three edges' divisions go out together, every
// part's edges placed and both parts' first eight rows set up before any row
// is drawn. None of this depends on the drawing, so it overlaps whatever is
// drawn before it.
struct TriangleRowsAvx2 {
  PartRowsAvx2 upper;
  PartRowsAvx2 lower;
  int64_t middle = -1;
  int32_t middleX = 0;
  Fixed16 middleU = 0, middleV = 0;
  TexturedEdge middleLong{};
};

__attribute__((always_inline)) inline void setUpTriangleAvx2(TriangleRowsAvx2& t,
                                                             const Corner c[3]) {
  const TriangleLanes l = triangleLanesAvx2(c);
  t.middle = l.middle;
  t.middleLong = edgeAtAvx2(l.p0, l.longSlopes, l.middle);
  t.middleX = static_cast<int32_t>(roundHalf(c[1].x));
  t.middleU = truncateToInt32(static_cast<double>(c[1].u) * 65536.0);
  t.middleV = truncateToInt32(static_cast<double>(c[1].v) * 65536.0);
  t.upper.makeEmpty();
  t.lower.makeEmpty();
  if (l.upperFirst <= l.upperLast) {
    beginPartAvx2(t.upper, l.upperFirst, l.upperLast, edgeAtAvx2(l.p0, l.upperSlopes, l.upperFirst),
                  edgeAtAvx2(l.p0, l.longSlopes, l.upperFirst));
  }
  if (l.lowerFirst <= l.lowerLast) {
    beginPartAvx2(t.lower, l.lowerFirst, l.lowerLast, edgeAtAvx2(l.p1, l.lowerSlopes, l.lowerFirst),
                  edgeAtAvx2(l.p0, l.longSlopes, l.lowerFirst));
  }
}

template <int32_t TW>
void drawTriangleAvx2(const uint32_t* texels, uint32_t* pixels, TriangleRowsAvx2& t) {
  drawPartAvx2<TW>(texels, pixels, t.upper);
  if (t.middle >= 0 && t.middle < kFrameHeight) {
    texturedSpanAvx2<TW>(texels, pixels, t.middle, t.middleX, t.middleU, t.middleV, fixed16ToInt(t.middleLong.x),
                         t.middleLong.u, t.middleLong.v);
  }
  drawPartAvx2<TW>(texels, pixels, t.lower);
}

// A list of triangles in order, each set up while the one before it is
// drawn. Triangles that the rejections drop are set up as empty.
template <int32_t TW>
void fillTexturedListAvx2(const uint32_t* texels, uint32_t* pixels,
                          const TexturedCorners* triangles, int32_t count) {
  TriangleRowsAvx2 ready[2];
  const auto setUp = [&](TriangleRowsAvx2& t, const TexturedCorners& k) __attribute__((always_inline)) {
    Corner c[3];
    cornersOf(k, c);
    // The pieces of a picture turn every way, and their corners' order
    // with them; an object's neighbouring faces mostly keep theirs.
    if (!(TW == 512 ? texturedCornersKeptAvx2(c) : texturedCornersKept(c))) {
      t.upper.makeEmpty();
      t.lower.makeEmpty();
      t.middle = -1;
      return;
    }
    setUpTriangleAvx2(t, c);
  };
  if (count <= 0) return;
  setUp(ready[0], triangles[0]);
  for (int32_t k = 0; k < count; ++k) {
    if (k + 1 < count) setUp(ready[(k + 1) & 1], triangles[k + 1]);
    drawTriangleAvx2<TW>(texels, pixels, ready[k & 1]);
  }
}

// The AVX2 tier for a texture of width TW: many pixels at a time only from
// a texture apart from the frame.
template <int32_t TW>
void fillTexturedListOrScalar(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                              int32_t count, TexturedTrianglesEntry scalar) {
  if (!texturedSurfacesUsable<TW>(texture, dst)) return;
  if (dst.sharesPixelsWith(texture.pixels, texture.pixelCount())) {
    scalar(texture, dst, triangles, count);
    return;
  }
  fillTexturedListAvx2<TW>(texture.pixels, dst.pixels, triangles, count);
}

}  // namespace

void fillTexturedTrianglesAvx2(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                               int32_t count) {
  fillTexturedListOrScalar<256>(texture, dst, triangles, count, fillTexturedTrianglesScalar);
}

void fillTexturedTrianglesWideAvx2(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                   int32_t count) {
  fillTexturedListOrScalar<512>(texture, dst, triangles, count, fillTexturedTrianglesWideScalar);
}

void divideSpanStepsAvx2(const int32_t* n, const int32_t* w, int32_t* quotients) {
  for (int32_t k = 0; k < kSpanStepLanes; k += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(quotients + k),
                        divideLanesAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + k)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + k))));
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace triangle_fill

#endif
