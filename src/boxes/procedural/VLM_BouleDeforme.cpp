#include "boxes/procedural/VLM_BouleDeforme.h"

#include <algorithm>
#include <cmath>

#include "math/correctly_rounded.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "script/box_contract.h"

namespace {

// Not quite pi; the factor curve is defined with this value.
constexpr double kPi = 3.14159;

// Copies in(cx + u, cy + v) to out(cx + x, cy + y) when both lie inside
// their surfaces; each surface is addressed with its own row stride.
inline void copyOffset(VLM_Surface& out, const VLM_Surface& in, int64_t cx, int64_t cy, int64_t x, int64_t y,
                       int64_t u, int64_t v) {
  const int64_t ox = cx + x, oy = cy + y, ix = cx + u, iy = cy + v;
  if (ox < 0 || ox >= out.width || oy < 0 || oy >= out.height) return;
  if (ix < 0 || ix >= in.width || iy < 0 || iy >= in.height) return;
  out.pixels[ox + oy * out.width] = in.pixels[ix + iy * in.width];
}

// The negative offsets first..-1 for which centre + offset or
// centre - offset lies inside 0..extent - 1, as at most two increasing,
// disjoint ranges. Offsets outside them write nothing, so the loops skip
// them and a ball far off the surface costs nothing.
struct OffsetRanges {
  int64_t first[2];
  int64_t last[2];
  int count = 0;
};

OffsetRanges reachingOffsets(int64_t centre, int64_t extent, int64_t first) {
  int64_t aFirst = std::max(first, -centre), aLast = std::min<int64_t>(-1, extent - 1 - centre);
  int64_t bFirst = std::max(first, centre - extent + 1), bLast = std::min<int64_t>(-1, centre);
  OffsetRanges ranges;
  const bool hasA = aFirst <= aLast, hasB = bFirst <= bLast;
  if (hasA && hasB) {
    if (bFirst < aFirst) {
      std::swap(aFirst, bFirst);
      std::swap(aLast, bLast);
    }
    if (bFirst <= aLast + 1) {
      ranges.first[0] = aFirst;
      ranges.last[0] = std::max(aLast, bLast);
      ranges.count = 1;
    } else {
      ranges.first[0] = aFirst;
      ranges.last[0] = aLast;
      ranges.first[1] = bFirst;
      ranges.last[1] = bLast;
      ranges.count = 2;
    }
  } else if (hasA || hasB) {
    ranges.first[0] = hasA ? aFirst : bFirst;
    ranges.last[0] = hasA ? aLast : bLast;
    ranges.count = 1;
  }
  return ranges;
}

}  // namespace

void VLM_BouleDeforme::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const int32_t cx = truncateToInt32(valueOf(functions, 0));
  const int32_t cy = truncateToInt32(valueOf(functions, 1));
  const int32_t radius = truncateToInt32(valueOf(functions, 2));
  drawBall(out, *inputs[0], cx, cy, radius);
}

void VLM_BouleDeforme::buildFactors(int32_t radius) {
  if (radius == tableRadius_) return;
  if (factors_.size() < static_cast<size_t>(radius)) factors_.resize(static_cast<size_t>(radius));
  // The counter is single precision, as the curve was defined with it; it
  // stays exact for every radius up to kMaxRadius.
  int32_t i = 0;
  for (float k = 0.5f; k < static_cast<float>(radius); k += 1.0f, ++i) {
    // Normalised radius of a pixel whose squared distance divided by R is i.
    const float s = static_cast<float>(std::sqrt(static_cast<double>(k) * radius) / radius);
    factors_[i] = static_cast<float>(s * kPi / (2.0 * correctly_rounded::acos(static_cast<double>(s)) - kPi) + 2.0);
  }
  tableRadius_ = radius;
}

void VLM_BouleDeforme::drawBall(VLM_Surface& out, const VLM_Surface& in, int32_t cx, int32_t cy, int32_t radius) {
  if (radius <= 1 || radius > kMaxRadius) return;
  buildFactors(radius);
  const float* factor = factors_.data();
  const int64_t r = radius;

  const OffsetRanges rows = reachingOffsets(cy, out.height, 1 - r);
  for (int ry = 0; ry < rows.count; ++ry) {
    for (int64_t y = rows.first[ry]; y <= rows.last[ry]; ++y) {
      const int64_t xs = truncateToInt32(-std::sqrt(static_cast<double>(r * r - 1 - y * y)));
      const OffsetRanges columns = reachingOffsets(cx, out.width, xs);
      for (int rx = 0; rx < columns.count; ++rx) {
        for (int64_t x = columns.first[rx]; x <= columns.last[rx]; ++x) {
          const float f = factor[(x * x + y * y) / r];
          const int64_t u = truncateToInt32(static_cast<double>(x) * f);
          const int64_t v = truncateToInt32(static_cast<double>(y) * f);
          copyOffset(out, in, cx, cy, x, y, u, v);
          copyOffset(out, in, cx, cy, -x, -y, -u, -v);
          copyOffset(out, in, cx, cy, -x, y, -u, v);
          copyOffset(out, in, cx, cy, x, -y, u, -v);
        }
      }
      // Centre column, with the row offset of the pixel next to it (x = -1).
      const int64_t v = truncateToInt32(static_cast<double>(y) * factor[(1 + y * y) / r]);
      copyOffset(out, in, cx, cy, 0, y, 0, v);
      copyOffset(out, in, cx, cy, 0, -y, 0, -v);
    }
  }

  // Centre row.
  const OffsetRanges columns = reachingOffsets(cx, out.width, 1 - r);
  for (int rx = 0; rx < columns.count; ++rx) {
    for (int64_t x = columns.first[rx]; x <= columns.last[rx]; ++x) {
      const int64_t u = truncateToInt32(static_cast<double>(x) * factor[(x * x) / r]);
      copyOffset(out, in, cx, cy, x, 0, u, 0);
      copyOffset(out, in, cx, cy, -x, 0, -u, 0);
    }
  }
}
