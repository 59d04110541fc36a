#include "boxes/3d/triangle_fill.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "raster/VLM_Surface.h"
#include "simd/avx2_blocks.h"
#include "simd/avx512_blocks.h"
#include "simd/cpu_features.h"
#include "raster/fixed_point.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMOR_TRIANGLE_FILL_AVX2 1
#endif

namespace {

constexpr int32_t kFrameWidth = 512;
constexpr int32_t kFrameHeight = 256;
constexpr int32_t kHalfPixel = 32768;  // 0.5 in 16.16

// v + 0.5 truncated toward zero (so 2.5 gives 3 and -0.7 gives 0).
inline int64_t roundHalf(float v) { return truncateToInt32(static_cast<double>(v) + 0.5); }
inline int64_t truncated(double v) { return truncateToInt32(v); }

// A 16.16 position `steps` rows further on, as repeated 32-bit additions of
// the slope would leave it (wrap-around included).
inline Fixed16 advance(Fixed16 start, int64_t steps, Fixed16 slope) {
  return static_cast<int32_t>(static_cast<uint32_t>(start) +
                              static_cast<uint32_t>(steps) * static_cast<uint32_t>(slope));
}

// 16.16 change of a per-row quantity from corner a to corner b, truncated.
// Callers only ask for an edge that spans at least one row, so dy is never 0
// there; the guard keeps the division defined regardless.
inline Fixed16 slopeOf(float from, float to, float ya, float yb) {
  const double dy = static_cast<double>(yb) - ya;
  if (dy == 0.0) return 0;
  return truncateToInt32((static_cast<double>(to) - from) * 65536.0 / dy);
}

// Position of an edge at row r, from its upper corner: trunc(a * 65536 -
// (ya - r) * slope), without the half pixel.
inline Fixed16 edgeAt(float a, float ya, int64_t row, Fixed16 slope) {
  return truncateToInt32(static_cast<double>(a) * 65536.0 - (static_cast<double>(ya) - row) * slope);
}

struct Corner {
  float x, y, u, v;
};
// The AVX2 fillers load a corner as one four-float vector.
static_assert(sizeof(Corner) == 4 * sizeof(float));

// A list entry's corners in the filler's form.
inline void cornersOf(const TexturedCorners& t, Corner c[3]) {
  c[0] = {t.x0, t.y0, t.u0, t.v0};
  c[1] = {t.x1, t.y1, t.u1, t.v1};
  c[2] = {t.x2, t.y2, t.u2, t.v2};
}

// Tiny triangles (two corners on the same rounded pixel) are dropped before
// the corners are sorted; then the corners are ordered by y, exchanging only
// on strictly greater values.
inline bool tinyTriangle(const Corner* c) {
  auto samePixel = [](const Corner& p, const Corner& q) {
    return roundHalf(p.x) == roundHalf(q.x) && roundHalf(p.y) == roundHalf(q.y);
  };
  return samePixel(c[0], c[1]) || samePixel(c[0], c[2]) || samePixel(c[1], c[2]);
}

inline void sortByY(Corner* c) {
  if (c[1].y > c[2].y) std::swap(c[1], c[2]);
  if (c[0].y > c[1].y) std::swap(c[0], c[1]);
  if (c[1].y > c[2].y) std::swap(c[1], c[2]);
}

inline void fillRowSpan(uint32_t* row, int64_t first, int64_t last, uint32_t colour) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, kFrameWidth - 1);
  for (int64_t x = first; x <= last; ++x) row[x] = colour;
}

// Rows [first, last] between two edges given by their 16.16 positions at
// row `first` (half pixel included) and their slopes. Rows outside the frame
// are skipped, but the edges move over them as if they had been walked.
void flatRows(uint32_t* pixels, int64_t first, int64_t last, Fixed16 shortX, Fixed16 shortSlope, Fixed16 longX,
              Fixed16 longSlope, bool shortOnLeft, uint32_t colour) {
  const int64_t top = std::max<int64_t>(first, 0);
  const int64_t bottom = std::min<int64_t>(last, kFrameHeight - 1);
  if (top > bottom) return;
  shortX = advance(shortX, top - first, shortSlope);
  longX = advance(longX, top - first, longSlope);
  for (int64_t r = top; r <= bottom; ++r) {
    const int32_t s = fixed16ToInt(shortX);
    const int32_t l = fixed16ToInt(longX);
    uint32_t* row = pixels + r * kFrameWidth;
    if (shortOnLeft) {
      fillRowSpan(row, s, l, colour);
    } else {
      fillRowSpan(row, l, s, colour);
    }
    shortX = wrapAdd(shortX, shortSlope);
    longX = wrapAdd(longX, longSlope);
  }
}

// One edge of the textured filler: column (16.16 with the half pixel) and
// texel coordinates (16.16 without it), with their per-row slopes.
struct TexturedEdge {
  Fixed16 x, u, v;
  Fixed16 dx, du, dv;

  static TexturedEdge from(const Corner& a, const Corner& b, int64_t row) {
    TexturedEdge slopes;
    slopes.dx = slopeOf(a.x, b.x, a.y, b.y);
    slopes.du = slopeOf(a.u, b.u, a.y, b.y);
    slopes.dv = slopeOf(a.v, b.v, a.y, b.y);
    return at(a, slopes, row);
  }
  // The edge from corner a with the slopes of `slopes`, placed at `row`.
  static TexturedEdge at(const Corner& a, const TexturedEdge& slopes, int64_t row) {
    TexturedEdge e;
    e.dx = slopes.dx;
    e.du = slopes.du;
    e.dv = slopes.dv;
    e.x = wrapAdd(edgeAt(a.x, a.y, row, e.dx), kHalfPixel);
    e.u = edgeAt(a.u, a.y, row, e.du);
    e.v = edgeAt(a.v, a.y, row, e.dv);
    return e;
  }
  void skip(int64_t rows) {
    x = advance(x, rows, dx);
    u = advance(u, rows, du);
    v = advance(v, rows, dv);
  }
  void step() {
    x = wrapAdd(x, dx);
    u = wrapAdd(u, du);
    v = wrapAdd(v, dv);
  }
};

// A span's two ends with their texel positions, the left one first.
struct SpanEnds {
  int32_t left;
  int32_t right;
  Fixed16 u;
  Fixed16 v;
  Fixed16 uRight;
  Fixed16 vRight;
};

inline SpanEnds leftEndFirst(int32_t s, Fixed16 su, Fixed16 sv, int32_t l, Fixed16 lu, Fixed16 lv) {
  if (l < s) return {l, s, lu, lv, su, sv};
  return {s, l, su, sv, lu, lv};
}

// One span of the textured filler between columns s and l, each with its
// texel position. A span whose ends fall on the same column is not drawn.
template <int32_t TW>
inline void texturedSpanPlain(const uint32_t* texels, uint32_t* row, int32_t s, Fixed16 su, Fixed16 sv, int32_t l,
                         Fixed16 lu, Fixed16 lv) {
  if (s == l) return;
  const SpanEnds ends = leftEndFirst(s, su, sv, l, lu, lv);
  const int32_t left = ends.left, right = ends.right;
  Fixed16 u = ends.u, v = ends.v;
  const Fixed16 uRight = ends.uRight, vRight = ends.vRight;
  const int32_t w = right - left;
  const Fixed16 du = wrapSub(uRight, u) / w;
  const Fixed16 dv = wrapSub(vRight, v) / w;
  u = wrapAdd(u, kHalfPixel);
  v = wrapAdd(v, kHalfPixel);
  const int32_t first = std::max(left, 0);
  const int32_t last = std::min(right, kFrameWidth - 1);
  if (first > last) return;
  u = advance(u, first - left, du);
  v = advance(v, first - left, dv);
  for (int32_t x = first; x <= last; ++x) {
    // Clamping, not wrapping: coordinates beyond the texture repeat its
    // edge texels instead of reading outside it.
    const int32_t tu = std::clamp(fixed16ToInt(u), 0, TW - 1);
    const int32_t tv = std::clamp(fixed16ToInt(v), 0, 255);
    row[x] = texels[tv * TW + tu];
    u = wrapAdd(u, du);
    v = wrapAdd(v, dv);
  }
}

template <int32_t TW>
void texturedRowsPlain(const uint32_t* texels, uint32_t* pixels, int64_t first, int64_t last, TexturedEdge shortEdge,
                       TexturedEdge longEdge) {
  const int64_t top = std::max<int64_t>(first, 0);
  const int64_t bottom = std::min<int64_t>(last, kFrameHeight - 1);
  if (top > bottom) return;
  shortEdge.skip(top - first);
  longEdge.skip(top - first);
  for (int64_t r = top; r <= bottom; ++r) {
    texturedSpanPlain<TW>(texels, pixels + r * kFrameWidth, fixed16ToInt(shortEdge.x), shortEdge.u, shortEdge.v,
                          fixed16ToInt(longEdge.x), longEdge.u, longEdge.v);
    shortEdge.step();
    longEdge.step();
  }
}

// The rejections both textured fillers make before walking any row, for
// the corners; sorts them by height when the triangle is kept.
__attribute__((always_inline)) inline bool texturedCornersKept(Corner c[3]) {
  if (tinyTriangle(c)) return false;
  sortByY(c);
  if (truncated(static_cast<double>(c[0].y) + 1.5) == truncated(static_cast<double>(c[2].y) - 0.5)) return false;
  // All corners on one height: there is no long edge to walk.
  return c[0].y != c[2].y;
}

// Frames and textures the textured fillers draw with.
template <int32_t TW>
__attribute__((always_inline)) inline bool texturedSurfacesUsable(const VLM_Surface& texture, const VLM_Surface& dst) {
  return dst.hasSize(kFrameWidth, kFrameHeight) && texture.pixels != nullptr &&
         texture.pixelCount() >= static_cast<int64_t>(TW) * 256;
}

// Both sets of rejections.
template <int32_t TW>
__attribute__((always_inline)) inline bool texturedTriangleDrawable(const VLM_Surface& texture, const VLM_Surface& dst,
                                                                     Corner c[3]) {
  return texturedSurfacesUsable<TW>(texture, dst) && texturedCornersKept(c);
}

template <int32_t TW>
void fillTexturedPlain(const VLM_Surface& texture, VLM_Surface& dst, Corner c[3]) {
  if (!texturedTriangleDrawable<TW>(texture, dst, c)) return;

  const uint32_t* texels = texture.pixels;
  uint32_t* pixels = dst.pixels;

  const int64_t upperFirst = truncated(static_cast<double>(c[0].y) + 1.5);
  const int64_t upperLast = truncated(static_cast<double>(c[1].y) - 0.5);
  if (upperFirst <= upperLast) {
    texturedRowsPlain<TW>(texels, pixels, upperFirst, upperLast, TexturedEdge::from(c[0], c[1], upperFirst),
                          TexturedEdge::from(c[0], c[2], upperFirst));
  }

  const int64_t middle = truncated(static_cast<double>(c[1].y) + 0.5);
  if (middle >= 0 && middle < kFrameHeight) {
    const TexturedEdge longEdge = TexturedEdge::from(c[0], c[2], middle);
    texturedSpanPlain<TW>(texels, pixels + middle * kFrameWidth, static_cast<int32_t>(roundHalf(c[1].x)),
                          truncateToInt32(static_cast<double>(c[1].u) * 65536.0),
                          truncateToInt32(static_cast<double>(c[1].v) * 65536.0), fixed16ToInt(longEdge.x),
                          longEdge.u, longEdge.v);
  }

  const int64_t lowerFirst = middle + 1;
  const int64_t lowerLast = truncated(static_cast<double>(c[2].y) + 0.5) - 1;
  if (lowerFirst <= lowerLast) {
    texturedRowsPlain<TW>(texels, pixels, lowerFirst, lowerLast, TexturedEdge::from(c[1], c[2], lowerFirst),
                          TexturedEdge::from(c[0], c[2], lowerFirst));
  }
}

// The fast textured filler. It draws exactly what fillTexturedPlain draws,
// with these changes of method:
// - the long edge's slopes are divided out once per triangle, not once per
//   part (the quotients are the same; only the start positions depend on
//   the part's first row), and two of an edge's three quotients share one
//   two-lane division;
// - with AVX2, and a texture apart from the frame, the rows of a part are
//   set up eight at a time in the lanes of a few vectors (edge columns,
//   per-pixel steps by a double division, clipped ends), and the spans are
//   then drawn eight pixels at a time with clamped texel positions, read
//   through a window of plain loads when the run's steps keep a group's
//   texels close together and one by one otherwise; a run ends with a group
//   over its last eight pixels (rewriting some with the same texels) rather
//   than pixel by pixel, and a triangle, each part's next eight rows and
//   each triangle of a list are set up before what comes before them is
//   drawn, since branches that the processor cannot foresee and the
//   latency of the divisions, not the pixel work, bound these loops;
// - with AVX-512 and the 512-wide texture, the same with sixteen rows set
//   up at a time and sixteen pixels drawn per step under a mask (see
//   there);
// - otherwise a run of pixels whose texel coordinates stay inside the
//   texture from its first pixel to its last is fetched without clamps: u
//   and v move linearly, so when both ends lie inside (and no step wraps,
//   which the 64-bit ends show) every pixel between does too; and the
//   per-pixel steps of a span are divided by a multiplication with the
//   width's reciprocal, whose latency the division's would otherwise add to
//   every span.

// The three slopes of an edge, each the quotient slopeOf forms; the x and u
// quotients share one two-lane division.
inline TexturedEdge edgeSlopes(const Corner& a, const Corner& b) {
  TexturedEdge e{};
  const double dy = static_cast<double>(b.y) - a.y;
  if (dy == 0.0) return e;
#if defined(__SSE2__)
  const __m128d rises = _mm_set_pd((static_cast<double>(b.u) - a.u) * 65536.0,
                                   (static_cast<double>(b.x) - a.x) * 65536.0);
  const __m128d quotients = _mm_div_pd(rises, _mm_set1_pd(dy));
  e.dx = truncateToInt32(_mm_cvtsd_f64(quotients));
  e.du = truncateToInt32(_mm_cvtsd_f64(_mm_unpackhi_pd(quotients, quotients)));
#else
  e.dx = slopeOf(a.x, b.x, a.y, b.y);
  e.du = slopeOf(a.u, b.u, a.y, b.y);
#endif
  e.dv = slopeOf(a.v, b.v, a.y, b.y);
  return e;
}

// Reciprocals of the span widths below kWidthsWithReciprocal: ceil(2^64 / w),
// with which the high word of a 32 x 64-bit product is the quotient of any
// 32-bit magnitude by w (Lemire, Kaser and Kurz, "Faster remainder by
// direct computation", 2019). 8 KiB, made by the compiler.
constexpr int32_t kWidthsWithReciprocal = 1024;
struct SpanReciprocals {
  uint64_t of[kWidthsWithReciprocal];
  constexpr SpanReciprocals() : of{} {
    for (uint32_t w = 2; w < kWidthsWithReciprocal; ++w) of[w] = UINT64_MAX / w + 1;
  }
};
constexpr SpanReciprocals kSpanReciprocals;

// True when u + k * du stays in [0, limit) for k = 0 .. count - 1 without
// wrapping: the ends decide it, the positions being linear in k.
inline bool staysWithin(Fixed16 start, Fixed16 step, int32_t count, int64_t limit) {
  const int64_t end = static_cast<int64_t>(start) + static_cast<int64_t>(count - 1) * step;
  return start >= 0 && start < limit && end >= 0 && end < limit;
}

// Where a span's pixels start and how its texel position steps, as the
// plain filler sets a span up; count 0 when it draws nothing. Inlined: a
// call per span costs as much as its set-up.
struct SpanRun {
  int32_t first = 0;
  int32_t count = 0;
  Fixed16 u = 0;
  Fixed16 v = 0;
  Fixed16 du = 0;
  Fixed16 dv = 0;
};

__attribute__((always_inline)) inline SpanRun spanRun(int32_t s, Fixed16 su, Fixed16 sv, int32_t l, Fixed16 lu,
                                                      Fixed16 lv) {
  SpanRun run;
  if (s == l) return run;
  const SpanEnds ends = leftEndFirst(s, su, sv, l, lu, lv);
  const int32_t left = ends.left, right = ends.right;
  Fixed16 u = ends.u, v = ends.v;
  const Fixed16 uRight = ends.uRight, vRight = ends.vRight;
  const int32_t w = right - left;
  run.du = divideBySpanWidth(wrapSub(uRight, u), w);
  run.dv = divideBySpanWidth(wrapSub(vRight, v), w);
  const int32_t first = std::max(left, 0);
  const int32_t last = std::min(right, kFrameWidth - 1);
  if (first > last) return run;
  run.first = first;
  run.count = last - first + 1;
  run.u = advance(wrapAdd(u, kHalfPixel), first - left, run.du);
  run.v = advance(wrapAdd(v, kHalfPixel), first - left, run.dv);
  return run;
}

#if defined(VELMOR_TRIANGLE_FILL_AVX2)

// Eight texels of a group, read with two plain loads instead of one load
// per texel when the group's texels lie within eight columns of one texel
// row and the next (at 1:1 scale and small turns, most groups of a run):
// `base` is the group's lowest row and column, and lane k's texel sits
// `offset` texels after it, that is in row offset / TW, column offset % TW
// of the 2 x 8 window. Returns false, and leaves *texelsOut alone, when the
// group does not fit the window or the window would reach past the
// texture's last texel.
template <int32_t TW>
__attribute__((target("avx2,fma"), always_inline)) inline bool windowFetchAvx2(const uint32_t* texels,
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
__attribute__((target("avx2,fma"), always_inline)) inline __m256i windowBaseAvx2(__m256i columns, __m256i rows,
                                                                            __m256i columnLane, __m256i rowLane) {
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  return _mm256_add_epi32(_mm256_slli_epi32(_mm256_permutevar8x32_epi32(rows, rowLane), kRowShift),
                          _mm256_permutevar8x32_epi32(columns, columnLane));
}

// The texel indices of one group, each position clamped to the texture as
// the plain filler clamps it: every lane, wanted or not, names a texel
// inside the texture.
template <int32_t TW>
__attribute__((target("avx2,fma"), always_inline)) inline __m256i clampedIndexAvx2(__m256i uu, __m256i vv,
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
__attribute__((target("avx2,fma"), always_inline)) inline void writeGroupAvx2(const uint32_t* texels, uint32_t* out,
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
__attribute__((target("avx2,fma"), always_inline)) inline __m256i alongLanesAvx2(Fixed16 start, Fixed16 slope) {
  return _mm256_add_epi32(_mm256_set1_epi32(start),
                          _mm256_mullo_epi32(_mm256_set1_epi32(slope), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}
__attribute__((target("avx2,fma"), always_inline)) inline __m256i eightStepsAvx2(Fixed16 slope) {
  return _mm256_set1_epi32(wrapMul(slope, 8));
}

// The groups of a run of eight pixels or more: the whole groups from the
// first pixel on, then one over the last eight (uLast, vLast).
template <int32_t TW, bool kTryWindow>
__attribute__((target("avx2,fma"), always_inline)) inline void writeGroupsAvx2(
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
__attribute__((target("avx2,fma"), always_inline)) inline void texturedRunAvx2(const uint32_t* texels, uint32_t* out,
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

// n / w in each lane, truncated toward zero, for 0 < w < 2^21 and any
// 32-bit n: through a double division, whose quotient lies within 2^-22
// of n / w while a quotient that is not whole lies at least 1 / w from the
// next whole number, so truncating it gives the integer division's result.
__attribute__((target("avx2,fma"), always_inline)) inline __m256i divideLanesAvx2(__m256i n, __m256i w) {
  const __m128i low = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n)),
                                                        _mm256_cvtepi32_pd(_mm256_castsi256_si128(w))));
  const __m128i high = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1)),
                                                         _mm256_cvtepi32_pd(_mm256_extracti128_si256(w, 1))));
  return _mm256_set_m128i(high, low);
}

__attribute__((target("avx2,fma"))) void divideEightAvx2(const int32_t* n, const int32_t* w, int32_t* quotients) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(quotients),
                      divideLanesAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(n)),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w))));
}

// One span with its set-up done on its own (the middle row), as
// texturedSpanPlain sets it up.
template <int32_t TW>
__attribute__((target("avx2,fma"), always_inline)) inline void texturedSpanAvx2(const uint32_t* texels, uint32_t* pixels,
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
__attribute__((target("avx2,fma"), always_inline)) inline void setUpEightRowsAvx2(PartRowsAvx2& p, EightSpans& b,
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
__attribute__((target("avx2,fma"), always_inline)) inline void beginPartAvx2(PartRowsAvx2& p, int64_t first,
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
__attribute__((target("avx2,fma"))) void drawPartAvx2(const uint32_t* texels, uint32_t* pixels, PartRowsAvx2& p) {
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

#endif

// Inlined into the row loop: a call per span costs as much as its set-up.
// The span's pixels are read one at a time, in order, so a texture that
// shares memory with the frame reads what the plain filler reads.
template <int32_t TW>
__attribute__((always_inline)) inline void texturedSpanFast(const uint32_t* texels, uint32_t* row, int32_t s,
                                                            Fixed16 su, Fixed16 sv, int32_t l, Fixed16 lu,
                                                            Fixed16 lv) {
  const SpanRun run = spanRun(s, su, sv, l, lu, lv);
  if (run.count == 0) return;
  const int32_t count = run.count;
  const Fixed16 du = run.du;
  const Fixed16 dv = run.dv;
  Fixed16 u = run.u;
  Fixed16 v = run.v;
  uint32_t* out = row + run.first;
  if (!staysWithin(u, du, count, int64_t{TW} << 16) || !staysWithin(v, dv, count, int64_t{256} << 16)) {
    for (int32_t k = 0; k < count; ++k) {
      const int32_t tu = std::clamp(fixed16ToInt(u), 0, TW - 1);
      const int32_t tv = std::clamp(fixed16ToInt(v), 0, 255);
      out[k] = texels[tv * TW + tu];
      u = wrapAdd(u, du);
      v = wrapAdd(v, dv);
    }
    return;
  }
  for (int32_t k = 0; k < count; ++k) {
    out[k] = texels[fixed16ToInt(v) * TW + fixed16ToInt(u)];
    u = wrapAdd(u, du);
    v = wrapAdd(v, dv);
  }
}

template <int32_t TW>
void texturedRowsFast(const uint32_t* texels, uint32_t* pixels, int64_t first, int64_t last, TexturedEdge shortEdge,
                      TexturedEdge longEdge) {
  const int64_t top = std::max<int64_t>(first, 0);
  const int64_t bottom = std::min<int64_t>(last, kFrameHeight - 1);
  if (top > bottom) return;
  shortEdge.skip(top - first);
  longEdge.skip(top - first);
  for (int64_t r = top; r <= bottom; ++r) {
    texturedSpanFast<TW>(texels, pixels + r * kFrameWidth, fixed16ToInt(shortEdge.x), shortEdge.u, shortEdge.v,
                         fixed16ToInt(longEdge.x), longEdge.u, longEdge.v);
    shortEdge.step();
    longEdge.step();
  }
}

// The three parts of a kept triangle (corners sorted by height), drawn by
// `rows` (upper and lower parts) and `span` (the middle row).
template <typename Rows, typename Span>
__attribute__((always_inline)) inline void texturedParts(const Corner c[3], Rows rows, Span span) {
  const TexturedEdge longSlopes = edgeSlopes(c[0], c[2]);

  const int64_t upperFirst = truncated(static_cast<double>(c[0].y) + 1.5);
  const int64_t upperLast = truncated(static_cast<double>(c[1].y) - 0.5);
  if (upperFirst <= upperLast) {
    rows(upperFirst, upperLast, TexturedEdge::at(c[0], edgeSlopes(c[0], c[1]), upperFirst),
         TexturedEdge::at(c[0], longSlopes, upperFirst));
  }

  const int64_t middle = truncated(static_cast<double>(c[1].y) + 0.5);
  if (middle >= 0 && middle < kFrameHeight) {
    const TexturedEdge longEdge = TexturedEdge::at(c[0], longSlopes, middle);
    span(middle, static_cast<int32_t>(roundHalf(c[1].x)), truncateToInt32(static_cast<double>(c[1].u) * 65536.0),
         truncateToInt32(static_cast<double>(c[1].v) * 65536.0), fixed16ToInt(longEdge.x), longEdge.u, longEdge.v);
  }

  const int64_t lowerFirst = middle + 1;
  const int64_t lowerLast = truncated(static_cast<double>(c[2].y) + 0.5) - 1;
  if (lowerFirst <= lowerLast) {
    rows(lowerFirst, lowerLast, TexturedEdge::at(c[1], edgeSlopes(c[1], c[2]), lowerFirst),
         TexturedEdge::at(c[0], longSlopes, lowerFirst));
  }
}

#if defined(VELMOR_TRIANGLE_FILL_AVX2)
// A corner's x, y, u and v as four doubles.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d cornerLanesAvx2(const Corner& c) {
  return _mm256_cvtps_pd(_mm_loadu_ps(&c.x));
}

// The slopes of the edge from corner a to corner b in the lanes of x, y, u
// and v (y's lane is of no use), each formed as edgeSlopes forms it; all 0
// for an edge of no height.
__attribute__((target("avx2,fma"), always_inline)) inline __m128i edgeSlopeLanesAvx2(__m256d a, __m256d b) {
  const __m256d rise = _mm256_sub_pd(b, a);
  const __m256d height = _mm256_permute4x64_pd(rise, 0x55);
  const __m128i slopes =
      _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_mul_pd(rise, _mm256_set1_pd(65536.0)), height));
  return _mm256_cvtsd_f64(height) == 0.0 ? _mm_setzero_si128() : slopes;
}

// The edge from corner a with the slopes of `slopes`, placed at `row`, as
// TexturedEdge::at places it.
__attribute__((target("avx2,fma"), always_inline)) inline TexturedEdge edgeAtAvx2(__m256d a, __m128i slopes,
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

__attribute__((target("avx2,fma"), always_inline)) inline TriangleLanes triangleLanesAvx2(const Corner c[3]) {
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

__attribute__((target("avx2,fma"), always_inline)) inline void setUpTriangleAvx2(TriangleRowsAvx2& t,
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
__attribute__((target("avx2,fma"))) void drawTriangleAvx2(const uint32_t* texels, uint32_t* pixels, TriangleRowsAvx2& t) {
  drawPartAvx2<TW>(texels, pixels, t.upper);
  if (t.middle >= 0 && t.middle < kFrameHeight) {
    texturedSpanAvx2<TW>(texels, pixels, t.middle, t.middleX, t.middleU, t.middleV, fixed16ToInt(t.middleLong.x),
                         t.middleLong.u, t.middleLong.v);
  }
  drawPartAvx2<TW>(texels, pixels, t.lower);
}

template <int32_t TW>
__attribute__((target("avx2,fma"))) void fillTexturedAvx2(const uint32_t* texels, uint32_t* pixels, const Corner c[3]) {
  TriangleRowsAvx2 t;
  setUpTriangleAvx2(t, c);
  drawTriangleAvx2<TW>(texels, pixels, t);
}

// Corners p and q exchanged when p lies lower (greater y), with blends
// instead of a branch: which of a piece's corners is highest varies from
// triangle to triangle, and a branch on it is mispredicted about as often
// as not.
__attribute__((target("avx2,fma"), always_inline)) inline void exchangeIfBelowAvx2(__m128& p, __m128& q) {
  const __m128 below = _mm_cmpgt_ps(_mm_shuffle_ps(p, p, 0x55), _mm_shuffle_ps(q, q, 0x55));
  const __m128 upper = _mm_blendv_ps(p, q, below);
  q = _mm_blendv_ps(q, p, below);
  p = upper;
}

// texturedCornersKept with the corners sorted by blends.
__attribute__((target("avx2,fma"), always_inline)) inline bool texturedCornersKeptAvx2(Corner c[3]) {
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

// A list of triangles in order, each set up while the one before it is
// drawn. Triangles that the rejections drop are set up as empty.
template <int32_t TW>
__attribute__((target("avx2,fma"))) void fillTexturedListAvx2(const uint32_t* texels, uint32_t* pixels,
                                                          const TexturedCorners* triangles, int32_t count) {
  TriangleRowsAvx2 ready[2];
  const auto setUp = [&](TriangleRowsAvx2& t, const TexturedCorners& k) __attribute__((target("avx2,fma"), always_inline)) {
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
#endif

#if defined(VELMOR_TRIANGLE_FILL_AVX2)
VELMOR_AVX512_CODE_BEGIN

// The AVX-512 filler: the AVX2 one's method with sixteen lanes. Sixteen rows
// of a part are set up together (a part of these small triangles is mostly
// one such batch; the middle row is the lower part's first), and a span is
// drawn sixteen pixels per step: the step's texel positions in the lanes
// of one vector, its texels read through a window of two or four texel
// rows of sixteen columns (plain loads and two-register permutes) when
// they all lie in one, one by one otherwise, and its pixels written under
// a mask of the span's length. The set-up of a batch also places the
// windows and masks of each span's first two steps, so that drawing a span
// of up to 32 pixels takes no decision but whether its texels fit the
// window. A batch of rows whose texels move steeply through the texture
// rows, which rarely fit a window, is drawn as the AVX2 filler draws it.
// Measured: a sixteen-texel gather costs about as much as two steps
// through a window here, and no less than sixteen loads one by one.

// start + j * slope in lane j, wrapped as j additions would wrap it.
VELMOR_AVX512 __attribute__((always_inline)) inline __m512i alongLanes512(Fixed16 start, Fixed16 slope) {
  return _mm512_add_epi32(_mm512_set1_epi32(start),
                          _mm512_mullo_epi32(_mm512_set1_epi32(slope),
                                             _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
}
VELMOR_AVX512 __attribute__((always_inline)) inline __m512i sixteenSteps512(Fixed16 slope) {
  return _mm512_set1_epi32(wrapMul(slope, 16));
}

// The texel window a step of sixteen pixels tries first: the texel index
// of its top left texel, and that texel's row and column in 16.16.
struct TexelWindow {
  int32_t start;
  int32_t rowOrigin;
  int32_t columnOrigin;
};

// The window that holds the clamped texels of a step's first and last
// pixels (between which the texels of a step whose positions do not wrap
// lie), moved inside the texture where it would reach past it.
template <int32_t TW>
inline TexelWindow windowOf(Fixed16 uFirst, Fixed16 vFirst, Fixed16 uLast, Fixed16 vLast) {
  const auto clampTo = [](int32_t value, int32_t last) { return value < 0 ? 0 : value > last ? last : value; };
  const int32_t columnFirst = clampTo(fixed16ToInt(uFirst), TW - 1);
  const int32_t columnLast = clampTo(fixed16ToInt(uLast), TW - 1);
  const int32_t rowFirst = clampTo(fixed16ToInt(vFirst), 255);
  const int32_t rowLast = clampTo(fixed16ToInt(vLast), 255);
  const int32_t column = clampTo(columnFirst < columnLast ? columnFirst : columnLast, TW - 16);
  const int32_t row = clampTo(rowFirst < rowLast ? rowFirst : rowLast, 256 - 4);
  return {row * TW + column, row << 16, column << 16};
}

// The texels of one step of up to sixteen pixels (`wanted` names its
// lanes), as the plain filler clamps and reads them. uu and vv hold the
// lanes' 16.16 texel positions less the window's origin: through the
// window, kRows (2 or 4) texel rows of sixteen columns, when every wanted
// lane's texel lies in it, else one texel at a time from the clamped
// positions. The window's test is made lane by lane, so a window that does
// not suit the step (positions that wrap, say) only costs the slower path.
template <int32_t TW, int32_t kRows = 4>
VELMOR_AVX512 __attribute__((always_inline)) inline __m512i fetchStep512(const uint32_t* texels, __m512i uu,
                                                                        __m512i vv, __mmask16 wanted,
                                                                        const TexelWindow& window) {
  static_assert(kRows == 2 || kRows == 4);
  // Offsets are unsigned: a lane above or left of the window shows as a
  // huge one, and fails like a lane too far away. A row offset below kRows
  // and a column offset below 16, in 16.16, are together both below
  // kRows * 2^16.
  constexpr int kColumnShift = kRows == 4 ? 2 : 3;
  if (_mm512_mask_test_epi32_mask(wanted, _mm512_or_si512(vv, _mm512_srli_epi32(uu, kColumnShift)),
                                  _mm512_set1_epi32(~((kRows << 16) - 1))) == 0) {
    const uint32_t* rows = texels + window.start;
    // The permutes' index: the column offset, and in bit 4 the row
    // offset's lowest bit (which row of a pair); its next bit picks the
    // pair.
    const __m512i pick = _mm512_ternarylogic_epi32(_mm512_set1_epi32(0x10), _mm512_srli_epi32(vv, 12),
                                                   _mm512_srli_epi32(uu, 16), 0xCA);
    const __m512i upperPair =
        _mm512_permutex2var_epi32(_mm512_loadu_si512(rows), pick, _mm512_loadu_si512(rows + TW));
    if constexpr (kRows == 2) {
      return upperPair;
    } else {
      const __m512i lowerPair =
          _mm512_permutex2var_epi32(_mm512_loadu_si512(rows + 2 * TW), pick, _mm512_loadu_si512(rows + 3 * TW));
      return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(vv, _mm512_set1_epi32(2 << 16)), upperPair, lowerPair);
    }
  }
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  const __m512i zero = _mm512_setzero_si512();
  const __m512i u = _mm512_add_epi32(uu, _mm512_set1_epi32(window.columnOrigin));
  const __m512i v = _mm512_add_epi32(vv, _mm512_set1_epi32(window.rowOrigin));
  const __m512i columns = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(u, 16), zero), _mm512_set1_epi32(TW - 1));
  const __m512i rows = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(v, 16), zero), _mm512_set1_epi32(255));
  const __m512i index = _mm512_add_epi32(_mm512_slli_epi32(rows, kRowShift), columns);
  return _mm512_inserti64x4(_mm512_castsi256_si512(avx2_blocks::fetchByIndex8(texels, _mm512_castsi512_si256(index))),
                            avx2_blocks::fetchByIndex8(texels, _mm512_extracti64x4_epi64(index, 1)), 1);
}

// A run of `count` pixels from `out` on, u and v the first pixel's texel
// position: each step's window placed here. For the pixels of a span past
// its first 32.
template <int32_t TW>
VELMOR_AVX512 __attribute__((always_inline)) inline void texturedRun512(const uint32_t* texels, uint32_t* out,
                                                                       int32_t count, Fixed16 u, Fixed16 v,
                                                                       Fixed16 du, Fixed16 dv) {
  const __m512i uLanes = alongLanes512(0, du);
  const __m512i vLanes = alongLanes512(0, dv);
  for (; count > 0; count -= 16, out += 16) {
    const int32_t lanes = count < 16 ? count : 16;
    const TexelWindow window =
        windowOf<TW>(u, v, wrapAdd(u, wrapMul(du, lanes - 1)), wrapAdd(v, wrapMul(dv, lanes - 1)));
    const __mmask16 wanted = _cvtu32_mask16((1u << lanes) - 1u);
    const __m512i uu = _mm512_add_epi32(uLanes, _mm512_set1_epi32(wrapSub(u, window.columnOrigin)));
    const __m512i vv = _mm512_add_epi32(vLanes, _mm512_set1_epi32(wrapSub(v, window.rowOrigin)));
    _mm512_mask_storeu_epi32(out, wanted, fetchStep512<TW>(texels, uu, vv, wanted, window));
    u = wrapAdd(u, wrapMul(du, 16));
    v = wrapAdd(v, wrapMul(dv, 16));
  }
}

// n / w in each of sixteen lanes, as divideLanesAvx2 forms it.
VELMOR_AVX512 __attribute__((always_inline)) inline __m512i divideLanes512(__m512i n, __m512i w) {
  const __m256i low = _mm512_cvttpd_epi32(_mm512_div_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(n)),
                                                        _mm512_cvtepi32_pd(_mm512_castsi512_si256(w))));
  const __m256i high = _mm512_cvttpd_epi32(_mm512_div_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(n, 1)),
                                                         _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(w, 1))));
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The texel column (row) of 16.16 positions, clamped to the texture.
template <int32_t kLast>
VELMOR_AVX512 __attribute__((always_inline)) inline __m512i clampedTexel512(__m512i position) {
  return _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(position, 16), _mm512_setzero_si512()),
                          _mm512_set1_epi32(kLast));
}

// One step of each of sixteen spans, in lanes: its window's start (as
// windowOf places it; the window's origin follows from it), its mask, and
// its first texel position less the window's origin. Kept small: stores
// of whole vectors are a good part of the set-up's cost.
struct SixteenSteps {
  alignas(64) int32_t windowStarts[16];
  alignas(64) int32_t us[16];
  alignas(64) int32_t vs[16];
  alignas(32) uint16_t masks[16];
};

struct SixteenSpans {
  alignas(64) int32_t offsets[16];
  alignas(64) int32_t counts[16];
  alignas(64) int32_t dus[16];
  alignas(64) int32_t dvs[16];
  SixteenSteps steps[2];
  uint32_t drawn;
  // The windows are two texel rows high, not four; there are no windows
  // (steps[0] holds each span's first texel position).
  bool twoRows;
  bool steep;
};

// The window whose top left texel is texel `start`.
template <int32_t TW>
inline TexelWindow windowAt(int32_t start) {
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  return {start, wrapShiftLeft(start >> kRowShift, 16), wrapShiftLeft(start & (TW - 1), 16)};
}

template <int32_t TW>
VELMOR_AVX512 __attribute__((always_inline)) inline void setUpStep512(SixteenSteps& step, __m512i u, __m512i v,
                                                                     __m512i du, __m512i dv, __m512i lanes,
                                                                     __m512i lastWindowRow) {
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  const __m512i one = _mm512_set1_epi32(1);
  // Steps that draw nothing get a window all the same, inside the texture.
  const __m512i last = _mm512_max_epi32(_mm512_sub_epi32(lanes, one), _mm512_setzero_si512());
  const __m512i column = _mm512_min_epi32(
      _mm512_min_epi32(clampedTexel512<TW - 1>(u),
                       clampedTexel512<TW - 1>(_mm512_add_epi32(u, _mm512_mullo_epi32(du, last)))),
      _mm512_set1_epi32(TW - 16));
  const __m512i row = _mm512_min_epi32(
      _mm512_min_epi32(clampedTexel512<255>(v), clampedTexel512<255>(_mm512_add_epi32(v, _mm512_mullo_epi32(dv, last)))),
      lastWindowRow);
  _mm512_store_si512(step.windowStarts, _mm512_add_epi32(_mm512_slli_epi32(row, kRowShift), column));
  _mm512_store_si512(step.us, _mm512_sub_epi32(u, _mm512_slli_epi32(column, 16)));
  _mm512_store_si512(step.vs, _mm512_sub_epi32(v, _mm512_slli_epi32(row, 16)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(step.masks),
                     _mm512_cvtepi32_epi16(_mm512_sub_epi32(_mm512_sllv_epi32(one, lanes), one)));
}

// The rows of a part still to set up: both edges placed at row `next`.
struct PartRows512 {
  TexturedEdge shortEdge;
  TexturedEdge longEdge;
  int64_t next = 0;
  int64_t top = 0;
  int64_t bottom = -1;
  SixteenSpans batches[2];
  // No rows to draw.
  void makeEmpty() {
    top = 0;
    bottom = -1;
  }
};

// The middle row's span ends: the middle vertex's column and texel
// position, and the long edge's at that row.
struct MiddleRow {
  int32_t shortColumn;
  int32_t longColumn;
  Fixed16 shortU, shortV;
  Fixed16 longU, longV;
};

// The set-ups of the sixteen rows from p.next on (those up to the part's
// last row drawn), in the lanes of a few vectors, then the edges sixteen
// rows on; setUpEightRowsAvx2 in sixteen lanes, and each span's first two
// steps.
// `middle`, when given, takes the place of the edges in the first row.
template <int32_t TW>
VELMOR_AVX512 __attribute__((always_inline)) inline void setUpSixteenRows512(PartRows512& p, SixteenSpans& b,
                                                                            const MiddleRow* middle = nullptr) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i sixteen = _mm512_set1_epi32(16);
  const int64_t r = p.next;
  __m512i s = _mm512_srai_epi32(alongLanes512(p.shortEdge.x, p.shortEdge.dx), 16);
  __m512i l = _mm512_srai_epi32(alongLanes512(p.longEdge.x, p.longEdge.dx), 16);
  __m512i shortU = alongLanes512(p.shortEdge.u, p.shortEdge.du);
  __m512i shortV = alongLanes512(p.shortEdge.v, p.shortEdge.dv);
  __m512i longU = alongLanes512(p.longEdge.u, p.longEdge.du);
  __m512i longV = alongLanes512(p.longEdge.v, p.longEdge.dv);
  if (middle != nullptr) {
    const __mmask16 first = 1;
    s = _mm512_mask_mov_epi32(s, first, _mm512_set1_epi32(middle->shortColumn));
    l = _mm512_mask_mov_epi32(l, first, _mm512_set1_epi32(middle->longColumn));
    shortU = _mm512_mask_mov_epi32(shortU, first, _mm512_set1_epi32(middle->shortU));
    shortV = _mm512_mask_mov_epi32(shortV, first, _mm512_set1_epi32(middle->shortV));
    longU = _mm512_mask_mov_epi32(longU, first, _mm512_set1_epi32(middle->longU));
    longV = _mm512_mask_mov_epi32(longV, first, _mm512_set1_epi32(middle->longV));
  }
  const __mmask16 shortOnLeft = _mm512_cmpgt_epi32_mask(l, s);
  const __m512i left = _mm512_min_epi32(s, l);
  const __m512i width = _mm512_sub_epi32(_mm512_max_epi32(s, l), left);
  const __m512i uLeft = _mm512_mask_blend_epi32(shortOnLeft, longU, shortU);
  const __m512i vLeft = _mm512_mask_blend_epi32(shortOnLeft, longV, shortV);
  const __m512i uRight = _mm512_mask_blend_epi32(shortOnLeft, shortU, longU);
  const __m512i vRight = _mm512_mask_blend_epi32(shortOnLeft, shortV, longV);
  // Empty rows divide by 1 instead of 0; their steps are never used.
  const __m512i divisor = _mm512_max_epi32(width, one);
  const __m512i du = divideLanes512(_mm512_sub_epi32(uRight, uLeft), divisor);
  const __m512i dv = divideLanes512(_mm512_sub_epi32(vRight, vLeft), divisor);
  const __m512i firstColumn = _mm512_max_epi32(left, zero);
  const __m512i lastDrawn = _mm512_min_epi32(_mm512_add_epi32(left, width), _mm512_set1_epi32(kFrameWidth - 1));
  const __m512i skipped = _mm512_sub_epi32(firstColumn, left);
  const __mmask16 nonEmpty = _mm512_cmpneq_epi32_mask(width, zero);
  const __m512i count = _mm512_maskz_add_epi32(nonEmpty, _mm512_sub_epi32(lastDrawn, firstColumn), one);
  const __m512i rowStart =
      _mm512_slli_epi32(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(r)), lanes), 9);
  const __m512i half = _mm512_set1_epi32(kHalfPixel);
  const __m512i u = _mm512_add_epi32(_mm512_add_epi32(uLeft, half), _mm512_mullo_epi32(skipped, du));
  const __m512i v = _mm512_add_epi32(_mm512_add_epi32(vLeft, half), _mm512_mullo_epi32(skipped, dv));
  _mm512_store_si512(b.offsets, _mm512_add_epi32(rowStart, firstColumn));
  _mm512_store_si512(b.counts, count);
  _mm512_store_si512(b.dus, du);
  _mm512_store_si512(b.dvs, dv);
  // The steps' lanes: min(count, 16) and min(max(count - 16, 0), 16).
  const __m512i firstLanes = _mm512_min_epi32(_mm512_max_epi32(count, zero), sixteen);
  const __m512i secondLanes = _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(count, sixteen), zero), sixteen);
  const int64_t rowsHere = std::min<int64_t>(16, p.bottom - r + 1);
  b.drawn = static_cast<uint32_t>(_mm512_cmpgt_epi32_mask(count, zero)) & ((1u << rowsHere) - 1u);
  // Rows whose texel row moves less than 1/15 of a row per pixel: sixteen
  // pixels' texels lie in two texel rows, and a two-row window does.
  const __m512i dvSize = _mm512_abs_epi32(dv);
  b.twoRows = _mm512_mask_cmpgt_epu32_mask(_cvtu32_mask16(b.drawn), dvSize, _mm512_set1_epi32(65536 / 15)) == 0;
  // Rows whose texel row moves a fifth of a row per pixel or more: their
  // steps' texels mostly lie in more rows than a window holds, and they
  // are drawn as the AVX2 filler draws them, one texel at a time.
  b.steep = _mm512_mask_cmple_epu32_mask(_cvtu32_mask16(b.drawn), dvSize, _mm512_set1_epi32(65536 / 5)) == 0;
  p.shortEdge.skip(16);
  p.longEdge.skip(16);
  p.next = r + 16;
  if (b.steep) {
    _mm512_store_si512(b.steps[0].us, u);
    _mm512_store_si512(b.steps[0].vs, v);
    return;
  }
  const __m512i lastWindowRow = _mm512_set1_epi32(b.twoRows ? 256 - 2 : 256 - 4);
  setUpStep512<TW>(b.steps[0], u, v, du, dv, firstLanes, lastWindowRow);
  // The second steps only where a span drawn has them.
  if (_mm512_mask_cmpgt_epi32_mask(_cvtu32_mask16(b.drawn), count, sixteen) != 0) {
    setUpStep512<TW>(b.steps[1], _mm512_add_epi32(u, _mm512_slli_epi32(du, 4)),
                     _mm512_add_epi32(v, _mm512_slli_epi32(dv, 4)), du, dv, secondLanes, lastWindowRow);
  }
}

// beginPartAvx2 with sixteen rows.
// `middle`, when given, takes the place of the edges in row `first`.
template <int32_t TW>
VELMOR_AVX512 __attribute__((always_inline)) inline void beginPart512(PartRows512& p, int64_t first, int64_t last,
                                                                     TexturedEdge shortEdge, TexturedEdge longEdge,
                                                                     const MiddleRow* middle = nullptr) {
  p.top = std::max<int64_t>(first, 0);
  p.bottom = std::min<int64_t>(last, kFrameHeight - 1);
  if (p.top > p.bottom) return;
  shortEdge.skip(p.top - first);
  longEdge.skip(p.top - first);
  p.shortEdge = shortEdge;
  p.longEdge = longEdge;
  p.next = p.top;
  if (middle != nullptr && p.top == first) {
    setUpSixteenRows512<TW>(p, p.batches[0], middle);
  } else {
    setUpSixteenRows512<TW>(p, p.batches[0]);
  }
}

// One step of span j of a batch.
template <int32_t TW, int32_t kRows>
VELMOR_AVX512 __attribute__((always_inline)) inline void drawStep512(const uint32_t* texels, uint32_t* out,
                                                                    const SixteenSteps& step, int j, __m512i uLanes,
                                                                    __m512i vLanes) {
  const __mmask16 wanted = _cvtu32_mask16(step.masks[j]);
  const __m512i uu = _mm512_add_epi32(uLanes, _mm512_set1_epi32(step.us[j]));
  const __m512i vv = _mm512_add_epi32(vLanes, _mm512_set1_epi32(step.vs[j]));
  _mm512_mask_storeu_epi32(out, wanted,
                           fetchStep512<TW, kRows>(texels, uu, vv, wanted, windowAt<TW>(step.windowStarts[j])));
}

// The spans of a batch, its windows kRows texel rows high.
template <int32_t TW, int32_t kRows>
VELMOR_AVX512 __attribute__((always_inline)) inline void drawSpans512(const uint32_t* texels, uint32_t* pixels,
                                                                     const SixteenSpans& b) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  uint32_t drawn = b.drawn;
  while (drawn != 0) {
    const int j = __builtin_ctz(drawn);
    drawn &= drawn - 1;
    uint32_t* out = pixels + b.offsets[j];
    const __m512i uLanes = _mm512_mullo_epi32(_mm512_set1_epi32(b.dus[j]), lanes);
    const __m512i vLanes = _mm512_mullo_epi32(_mm512_set1_epi32(b.dvs[j]), lanes);
    drawStep512<TW, kRows>(texels, out, b.steps[0], j, uLanes, vLanes);
    const int32_t count = b.counts[j];
    if (count > 16) {
      drawStep512<TW, kRows>(texels, out + 16, b.steps[1], j, uLanes, vLanes);
      if (count > 32) {
        const Fixed16 du = b.dus[j], dv = b.dvs[j];
        const TexelWindow second = windowAt<TW>(b.steps[1].windowStarts[j]);
        texturedRun512<TW>(texels, out + 32, count - 32,
                           wrapAdd(wrapAdd(b.steps[1].us[j], second.columnOrigin), wrapMul(du, 16)),
                           wrapAdd(wrapAdd(b.steps[1].vs[j], second.rowOrigin), wrapMul(dv, 16)), du, dv);
      }
    }
  }
}

template <int32_t TW>
VELMOR_AVX512 void drawPart512(const uint32_t* texels, uint32_t* pixels, PartRows512& p) {
  int current = 0;
  for (int64_t r = p.top; r <= p.bottom; r += 16) {
    if (r + 16 <= p.bottom) setUpSixteenRows512<TW>(p, p.batches[current ^ 1]);
    const SixteenSpans& b = p.batches[current];
    if (b.steep) {
      for (uint32_t drawn = b.drawn; drawn != 0; drawn &= drawn - 1) {
        const int j = __builtin_ctz(drawn);
        texturedRunAvx2<TW>(texels, pixels + b.offsets[j], b.counts[j], b.steps[0].us[j], b.steps[0].vs[j],
                            b.dus[j], b.dvs[j]);
      }
    } else if (b.twoRows) {
      drawSpans512<TW, 2>(texels, pixels, b);
    } else {
      drawSpans512<TW, 4>(texels, pixels, b);
    }
    current ^= 1;
  }
}

struct TriangleRows512 {
  PartRows512 upper;
  // The middle row and the lower part.
  PartRows512 lower;
  void makeEmpty() {
    upper.makeEmpty();
    lower.makeEmpty();
  }
};

// setUpTriangleAvx2 for the sixteen-lane parts. The middle row is set up
// as the first row of the lower part, which is drawn after the upper part
// as the plain filler draws it: its edges are the lower part's placed one
// row up, with the middle vertex and the long edge placed at the middle
// row taking their place in that row.
template <int32_t TW>
VELMOR_AVX512 __attribute__((always_inline)) inline void setUpTriangle512(TriangleRows512& t, const Corner c[3]) {
  const TriangleLanes l = triangleLanesAvx2(c);
  t.upper.makeEmpty();
  if (l.upperFirst <= l.upperLast) {
    beginPart512<TW>(t.upper, l.upperFirst, l.upperLast, edgeAtAvx2(l.p0, l.upperSlopes, l.upperFirst),
                     edgeAtAvx2(l.p0, l.longSlopes, l.upperFirst));
  }
  TexturedEdge lowerShort = edgeAtAvx2(l.p1, l.lowerSlopes, l.lowerFirst);
  TexturedEdge lowerLong = edgeAtAvx2(l.p0, l.longSlopes, l.lowerFirst);
  lowerShort.skip(-1);
  lowerLong.skip(-1);
  const TexturedEdge middleLong = edgeAtAvx2(l.p0, l.longSlopes, l.middle);
  const MiddleRow middleRow{static_cast<int32_t>(roundHalf(c[1].x)), fixed16ToInt(middleLong.x),
                            truncateToInt32(static_cast<double>(c[1].u) * 65536.0),
                            truncateToInt32(static_cast<double>(c[1].v) * 65536.0), middleLong.u, middleLong.v};
  beginPart512<TW>(t.lower, l.middle, std::max(l.lowerLast, l.middle), lowerShort, lowerLong, &middleRow);
}

template <int32_t TW>
VELMOR_AVX512 void drawTriangle512(const uint32_t* texels, uint32_t* pixels, TriangleRows512& t) {
  drawPart512<TW>(texels, pixels, t.upper);
  drawPart512<TW>(texels, pixels, t.lower);
}

template <int32_t TW>
VELMOR_AVX512 void fillTextured512(const uint32_t* texels, uint32_t* pixels, const Corner c[3]) {
  TriangleRows512 t;
  setUpTriangle512<TW>(t, c);
  drawTriangle512<TW>(texels, pixels, t);
}

// fillTexturedListAvx2 with the sixteen-lane parts.
template <int32_t TW>
VELMOR_AVX512 void fillTexturedList512(const uint32_t* texels, uint32_t* pixels, const TexturedCorners* triangles,
                                       int32_t count) {
  TriangleRows512 ready[2];
  const auto setUp = [&](TriangleRows512& t, const TexturedCorners& k)
                         __attribute__((target("avx2,fma,avx512f,avx512bw,avx512dq,avx512vl"), always_inline)) {
    Corner c[3];
    cornersOf(k, c);
    if (!(TW == 512 ? texturedCornersKeptAvx2(c) : texturedCornersKept(c))) {
      t.makeEmpty();
      return;
    }
    setUpTriangle512<TW>(t, c);
  };
  if (count <= 0) return;
  setUp(ready[0], triangles[0]);
  for (int32_t k = 0; k < count; ++k) {
    if (k + 1 < count) setUp(ready[(k + 1) & 1], triangles[k + 1]);
    drawTriangle512<TW>(texels, pixels, ready[k & 1]);
  }
}

VELMOR_AVX512_CODE_END
#endif

template <int32_t TW>
void fillTexturedFast(const VLM_Surface& texture, VLM_Surface& dst, Corner c[3]) {
  if (!texturedTriangleDrawable<TW>(texture, dst, c)) return;

  const uint32_t* texels = texture.pixels;
  uint32_t* pixels = dst.pixels;
#if defined(VELMOR_TRIANGLE_FILL_AVX2)
  // Many pixels at a time only from a texture apart from the frame.
  if (!dst.sharesPixelsWith(texture.pixels, texture.pixelCount())) {
    // Measured: the sixteen-pixel steps pay on the picture, not on the
    // environment maps, whose spans over the object's small faces are
    // mostly a few pixels long.
    if (TW == 512 && cpu_features::hasAvx512()) {
      fillTextured512<TW>(texels, pixels, c);
      return;
    }
    if (cpu_features::hasAvx2()) {
      fillTexturedAvx2<TW>(texels, pixels, c);
      return;
    }
  }
#endif
  texturedParts(
      c,
      [&](int64_t first, int64_t last, const TexturedEdge& shortEdge, const TexturedEdge& longEdge) {
        texturedRowsFast<TW>(texels, pixels, first, last, shortEdge, longEdge);
      },
      [&](int64_t row, int32_t s, Fixed16 su, Fixed16 sv, int32_t l, Fixed16 lu, Fixed16 lv) {
        texturedSpanFast<TW>(texels, pixels + row * kFrameWidth, s, su, sv, l, lu, lv);
      });
}

template <int32_t TW>
void fillTexturedList(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles, int32_t count) {
  if (!texturedSurfacesUsable<TW>(texture, dst)) return;
#if defined(VELMOR_TRIANGLE_FILL_AVX2)
  if (!dst.sharesPixelsWith(texture.pixels, texture.pixelCount())) {
    if (TW == 512 && cpu_features::hasAvx512()) {
      fillTexturedList512<TW>(texture.pixels, dst.pixels, triangles, count);
      return;
    }
    if (cpu_features::hasAvx2()) {
      fillTexturedListAvx2<TW>(texture.pixels, dst.pixels, triangles, count);
      return;
    }
  }
#endif
  for (int32_t k = 0; k < count; ++k) {
    Corner c[3];
    cornersOf(triangles[k], c);
    fillTexturedFast<TW>(texture, dst, c);
  }
}

}  // namespace

void fillTexturedTriangles(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                           int32_t count) {
  fillTexturedList<256>(texture, dst, triangles, count);
}

void fillTexturedTriangles512(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                              int32_t count) {
  fillTexturedList<512>(texture, dst, triangles, count);
}

int32_t divideBySpanWidth(int32_t n, int32_t w) {
  if (w == 1) return n;
  if (w >= kWidthsWithReciprocal) return n / w;
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const uint32_t quotient =
      static_cast<uint32_t>((static_cast<unsigned __int128>(kSpanReciprocals.of[w]) * magnitude) >> 64);
  return n < 0 ? static_cast<int32_t>(0u - quotient) : static_cast<int32_t>(quotient);
}

void divideBySpanWidthsInLanes(const int32_t* n, const int32_t* w, int32_t* quotients) {
#if defined(VELMOR_TRIANGLE_FILL_AVX2)
  if (cpu_features::hasAvx2()) {
    divideEightAvx2(n, w, quotients);
    return;
  }
#endif
  for (int32_t k = 0; k < 8; ++k) quotients[k] = divideBySpanWidth(n[k], w[k]);
}

void fillFlatTriangle(VLM_Surface& dst, float x0, float y0, float x1, float y1, float x2, float y2,
                      uint32_t colour) {
  if (!dst.hasSize(kFrameWidth, kFrameHeight)) return;
  Corner c[3] = {{x0, y0, 0.0f, 0.0f}, {x1, y1, 0.0f, 0.0f}, {x2, y2, 0.0f, 0.0f}};
  if (tinyTriangle(c)) return;
  sortByY(c);
  // A triangle whose rounded corners span exactly three rows is dropped.
  if (roundHalf(c[0].y) + 1 == roundHalf(c[2].y) - 1) return;
  if (c[0].y == c[2].y) return;

  // The short edges lie left of the long edge when the first short edge's
  // inverse slope is not greater than the long edge's; a horizontal first
  // edge counts as an infinity of the sign of its x extent.
  const double longRun = (static_cast<double>(c[2].x) - c[0].x) / (static_cast<double>(c[2].y) - c[0].y);
  const double dy01 = static_cast<double>(c[1].y) - c[0].y;
  const double dx01 = static_cast<double>(c[1].x) - c[0].x;
  bool shortOnLeft;
  if (dy01 == 0.0) {
    shortOnLeft = dx01 < 0.0;
  } else {
    shortOnLeft = dx01 / dy01 <= longRun;
  }

  uint32_t* pixels = dst.pixels;
  const Fixed16 longSlope = slopeOf(c[0].x, c[2].x, c[0].y, c[2].y);

  const int64_t upperFirst = truncated(static_cast<double>(c[0].y) + 1.5);
  const int64_t upperLast = truncated(static_cast<double>(c[1].y) - 0.5);
  if (upperFirst <= upperLast) {
    const Fixed16 shortSlope = slopeOf(c[0].x, c[1].x, c[0].y, c[1].y);
    flatRows(pixels, upperFirst, upperLast, wrapAdd(edgeAt(c[0].x, c[0].y, upperFirst, shortSlope), kHalfPixel),
             shortSlope, wrapAdd(edgeAt(c[0].x, c[0].y, upperFirst, longSlope), kHalfPixel), longSlope,
             shortOnLeft, colour);
  }

  const int64_t middle = truncated(static_cast<double>(c[1].y) + 0.5);
  if (middle >= 0 && middle < kFrameHeight) {
    const int64_t l = fixed16ToInt(wrapAdd(edgeAt(c[0].x, c[0].y, middle, longSlope), kHalfPixel));
    const int64_t s = roundHalf(c[1].x);
    uint32_t* row = pixels + middle * kFrameWidth;
    if (shortOnLeft) {
      fillRowSpan(row, s, l, colour);
    } else {
      fillRowSpan(row, l, s, colour);
    }
  }

  const int64_t lowerFirst = middle + 1;
  const int64_t lowerLast = truncated(static_cast<double>(c[2].y) + 0.5) - 1;
  if (lowerFirst <= lowerLast) {
    const Fixed16 shortSlope = slopeOf(c[1].x, c[2].x, c[1].y, c[2].y);
    flatRows(pixels, lowerFirst, lowerLast, wrapAdd(edgeAt(c[1].x, c[1].y, lowerFirst, shortSlope), kHalfPixel),
             shortSlope, wrapAdd(edgeAt(c[0].x, c[0].y, lowerFirst, longSlope), kHalfPixel), longSlope,
             shortOnLeft, colour);
  }
}

void fillTexturedTriangle(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1, float y1,
                          float x2, float y2, float u0, float v0, float u1, float v1, float u2, float v2) {
  Corner c[3] = {{x0, y0, u0, v0}, {x1, y1, u1, v1}, {x2, y2, u2, v2}};
  fillTexturedFast<256>(texture, dst, c);
}

void fillTexturedTriangle512(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1, float y1,
                             float x2, float y2, float u0, float v0, float u1, float v1, float u2, float v2) {
  Corner c[3] = {{x0, y0, u0, v0}, {x1, y1, u1, v1}, {x2, y2, u2, v2}};
  fillTexturedFast<512>(texture, dst, c);
}

void fillTexturedTrianglePlain(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1, float y1,
                               float x2, float y2, float u0, float v0, float u1, float v1, float u2, float v2) {
  Corner c[3] = {{x0, y0, u0, v0}, {x1, y1, u1, v1}, {x2, y2, u2, v2}};
  fillTexturedPlain<256>(texture, dst, c);
}

void fillTexturedTriangle512Plain(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1,
                                  float y1, float x2, float y2, float u0, float v0, float u1, float v1, float u2,
                                  float v2) {
  Corner c[3] = {{x0, y0, u0, v0}, {x1, y1, u1, v1}, {x2, y2, u2, v2}};
  fillTexturedPlain<512>(texture, dst, c);
}
