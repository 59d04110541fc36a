// The plain tier of the textured fillers, and the flat filler, which has
// only this one: every row walked and every slope divided where it is used,
// one clamped texel fetch per pixel. The reference the other tiers match
// pixel for pixel.

#include <algorithm>
#include <cstdint>

#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "boxes/3d/triangle_fill/triangle_fill_setup.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"

namespace triangle_fill {
namespace {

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

template <int32_t TW>
void fillTexturedListPlain(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                           int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    Corner c[3];
    cornersOf(triangles[k], c);
    fillTexturedPlain<TW>(texture, dst, c);
  }
}

}  // namespace

void fillTexturedTrianglesPlain(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                int32_t count) {
  fillTexturedListPlain<256>(texture, dst, triangles, count);
}

void fillTexturedTrianglesWidePlain(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                    int32_t count) {
  fillTexturedListPlain<512>(texture, dst, triangles, count);
}

void divideSpanStepsPlain(const int32_t* n, const int32_t* w, int32_t* quotients) {
  for (int32_t k = 0; k < kSpanStepLanes; ++k) quotients[k] = n[k] / w[k];
}

}  // namespace triangle_fill

using namespace triangle_fill;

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
