#pragma once
// What every tier of the triangle fillers shares: the frame, the corners,
// the edges walked in 16.16 fixed point, the rejections made before any
// row is walked, and how a span is set up. Compiled for no particular
// level; the level files include it before their level region.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"

namespace triangle_fill {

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
// The vector tiers load a corner as one four-float vector.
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

// ceil(2^64 / w) for the widths below kWidthsWithReciprocal (why it
// divides exactly: triangle_fill.h). 8 KiB, made by the compiler.
constexpr int32_t kWidthsWithReciprocal = 1024;
struct SpanReciprocals {
  uint64_t of[kWidthsWithReciprocal];
  constexpr SpanReciprocals() : of{} {
    for (uint32_t w = 2; w < kWidthsWithReciprocal; ++w) of[w] = UINT64_MAX / w + 1;
  }
};
inline constexpr SpanReciprocals kSpanReciprocals;

// n / w for a span width w >= 1, truncated toward zero exactly as the
// integer division, by a multiplication with the width's reciprocal.
inline int32_t divideByReciprocal(int32_t n, int32_t w) {
  if (w == 1) return n;
  if (w >= kWidthsWithReciprocal) return n / w;
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const uint32_t quotient =
      static_cast<uint32_t>((static_cast<unsigned __int128>(kSpanReciprocals.of[w]) * magnitude) >> 64);
  return n < 0 ? static_cast<int32_t>(0u - quotient) : static_cast<int32_t>(quotient);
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
  run.du = divideByReciprocal(wrapSub(uRight, u), w);
  run.dv = divideByReciprocal(wrapSub(vRight, v), w);
  const int32_t first = std::max(left, 0);
  const int32_t last = std::min(right, kFrameWidth - 1);
  if (first > last) return run;
  run.first = first;
  run.count = last - first + 1;
  run.u = advance(wrapAdd(u, kHalfPixel), first - left, run.du);
  run.v = advance(wrapAdd(v, kHalfPixel), first - left, run.dv);
  return run;
}

}  // namespace triangle_fill
