#pragma once
// What the glow lines' tiers share, compiled for no particular level: the
// frame, the tent weight and the setup of one line's walk.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "boxes/3d/glow_lines/glow_lines.h"
#include "math/fixed_point.h"

namespace glow_lines {

// Tent weight of a pixel at 24.8 distance `a` from the line's centre.
inline int32_t weight(int32_t a, int32_t level) { return arithmeticShiftRight((255 - (std::abs(a) >> 1)) * level, 8); }

// One line's walk along its major axis: steps `first` .. `last` (already
// clipped to the frame) with the minor coordinate in 16.16, half a pixel
// included, at step `first`.
struct LineWalk {
  bool alongX = false;  // mostly horizontal: one step per column
  int32_t first = 0;
  int32_t last = -1;
  Fixed16 minor = 0;
  Fixed16 slope = 0;
  int32_t level = 0;  // 1 .. 255
};

inline int64_t roundHalf(float v) { return truncateToInt32(static_cast<double>(v) + 0.5); }

// False when the line draws nothing: intensity 0 or less, both ends on one
// point, or no step inside the frame.
inline bool startWalk(GlowLine line, LineWalk& walk) {
  if (line.intensity <= 0) return false;
  if (line.x0 == line.x1 && line.y0 == line.y1) return false;
  walk.level = std::min(line.intensity, 255);
  walk.alongX = std::fabs(static_cast<double>(line.x0) - line.x1) > std::fabs(static_cast<double>(line.y0) - line.y1);
  // The major axis as (a, b), the minor one as (c, d), ordered along the
  // major axis; mostly vertical lines (including |dx| = |dy|) walk rows.
  float a0 = line.x0, a1 = line.x1, c0 = line.y0, c1 = line.y1;
  if (!walk.alongX) {
    std::swap(a0, c0);
    std::swap(a1, c1);
  }
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(c0, c1);
  }
  const int64_t start = roundHalf(a0);
  const int64_t end = roundHalf(a1);
  walk.slope = truncateToInt32((static_cast<double>(c1) - c0) * 65536.0 / (static_cast<double>(a1) - a0));
  const Fixed16 minor = wrapAdd(
      truncateToInt32(static_cast<double>(c0) * 65536.0 - (static_cast<double>(a0) - static_cast<double>(start)) * walk.slope),
      32768);
  // Steps outside the frame along the major axis write nothing, but the
  // minor coordinate moves over them all the same.
  const int64_t first = std::max<int64_t>(start, 0);
  const int64_t last = std::min<int64_t>(end, (walk.alongX ? kFrameWidth : kFrameHeight) - 1);
  if (first > last) return false;
  walk.first = static_cast<int32_t>(first);
  walk.last = static_cast<int32_t>(last);
  walk.minor = static_cast<int32_t>(static_cast<uint32_t>(minor) +
                                    static_cast<uint32_t>(first - start) * static_cast<uint32_t>(walk.slope));
  return true;
}

}  // namespace glow_lines
