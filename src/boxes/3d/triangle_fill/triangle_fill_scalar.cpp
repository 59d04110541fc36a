// The scalar tier of the textured fillers. It draws exactly what the plain
// tier draws, with these changes of method:
// - the long edge's slopes are divided out once per triangle, not once per
//   part (the quotients are the same; only the start positions depend on
//   the part's first row), and two of an edge's three quotients share one
//   two-lane division (SSE2, which every x86-64 has);
// - a run of pixels whose texel coordinates stay inside the texture from
//   its first pixel to its last is fetched without clamps: u and v move
//   linearly, so when both ends lie inside (and no step wraps, which the
//   64-bit ends show) every pixel between does too;
// - the per-pixel steps of a span are divided by a multiplication with the
//   width's reciprocal, whose latency the division's would otherwise add to
//   every span.

#include <algorithm>
#include <cstdint>

#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "boxes/3d/triangle_fill/triangle_fill_setup.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "simd/level_code.h"

namespace triangle_fill {
namespace {

// The three slopes of an edge, each the quotient slopeOf forms; the x and u
// quotients share one two-lane division.
inline TexturedEdge edgeSlopes(const Corner& a, const Corner& b) {
  TexturedEdge e{};
  const double dy = static_cast<double>(b.y) - a.y;
  if (dy == 0.0) return e;
#if defined(VELMOR_X86)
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

// True when u + k * du stays in [0, limit) for k = 0 .. count - 1 without
// wrapping: the ends decide it, the positions being linear in k.
inline bool staysWithin(Fixed16 start, Fixed16 step, int32_t count, int64_t limit) {
  const int64_t end = static_cast<int64_t>(start) + static_cast<int64_t>(count - 1) * step;
  return start >= 0 && start < limit && end >= 0 && end < limit;
}

// Inlined into the row loop: a call per span costs as much as its set-up.
// The span's pixels are read one at a time, in order, so a texture that
// shares memory with the frame reads what the plain filler reads.
template <int32_t TW>
__attribute__((always_inline)) inline void texturedSpanScalar(const uint32_t* texels, uint32_t* row, int32_t s,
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
void texturedRowsScalar(const uint32_t* texels, uint32_t* pixels, int64_t first, int64_t last, TexturedEdge shortEdge,
                        TexturedEdge longEdge) {
  const int64_t top = std::max<int64_t>(first, 0);
  const int64_t bottom = std::min<int64_t>(last, kFrameHeight - 1);
  if (top > bottom) return;
  shortEdge.skip(top - first);
  longEdge.skip(top - first);
  for (int64_t r = top; r <= bottom; ++r) {
    texturedSpanScalar<TW>(texels, pixels + r * kFrameWidth, fixed16ToInt(shortEdge.x), shortEdge.u, shortEdge.v,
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

template <int32_t TW>
void fillTexturedScalar(const VLM_Surface& texture, VLM_Surface& dst, Corner c[3]) {
  if (!texturedTriangleDrawable<TW>(texture, dst, c)) return;
  const uint32_t* texels = texture.pixels;
  uint32_t* pixels = dst.pixels;
  texturedParts(
      c,
      [&](int64_t first, int64_t last, const TexturedEdge& shortEdge, const TexturedEdge& longEdge) {
        texturedRowsScalar<TW>(texels, pixels, first, last, shortEdge, longEdge);
      },
      [&](int64_t row, int32_t s, Fixed16 su, Fixed16 sv, int32_t l, Fixed16 lu, Fixed16 lv) {
        texturedSpanScalar<TW>(texels, pixels + row * kFrameWidth, s, su, sv, l, lu, lv);
      });
}

template <int32_t TW>
void fillTexturedListScalar(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                            int32_t count) {
  if (!texturedSurfacesUsable<TW>(texture, dst)) return;
  for (int32_t k = 0; k < count; ++k) {
    Corner c[3];
    cornersOf(triangles[k], c);
    fillTexturedScalar<TW>(texture, dst, c);
  }
}

}  // namespace

void fillTexturedTrianglesScalar(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                 int32_t count) {
  fillTexturedListScalar<256>(texture, dst, triangles, count);
}

void fillTexturedTrianglesWideScalar(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                     int32_t count) {
  fillTexturedListScalar<512>(texture, dst, triangles, count);
}

void divideSpanStepsScalar(const int32_t* n, const int32_t* w, int32_t* quotients) {
  for (int32_t k = 0; k < kSpanStepLanes; ++k) quotients[k] = divideByReciprocal(n[k], w[k]);
}

}  // namespace triangle_fill
