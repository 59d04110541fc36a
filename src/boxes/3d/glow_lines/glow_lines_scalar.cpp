#include "boxes/3d/glow_lines/glow_lines.h"

#include <algorithm>

#include "boxes/3d/glow_lines/glow_lines_setup.h"
#include "math/fixed_point.h"

namespace glow_lines {

namespace {

// Whether a weight lights its pixel depends on the position and the
// intensity in no pattern a branch could foresee (faint lines have many
// weights of 0): the pixel is always written, unchanged where the weight
// is 0 or less.
inline void addLightAlways(uint32_t& pixel, int32_t w) {
  const uint32_t c = static_cast<uint32_t>(std::min(255, w + static_cast<int32_t>(pixel & 0xFFu)));
  const uint32_t grey = c * 0x010101u;
  pixel = w > 0 ? grey : pixel;
}

// kAcross: the distance between the pixels across the line (a row for a
// mostly horizontal line, one pixel for a mostly vertical one).
template <int32_t kAcross>
void walkLine(uint32_t* frame, const LineWalk& walk) {
  constexpr int32_t kAlong = kAcross == 1 ? kFrameWidth : 1;
  constexpr int32_t kHighest = (kAcross == 1 ? kFrameWidth : kFrameHeight) - 3;
  const int32_t level = walk.level;
  Fixed16 minor = walk.minor;
  for (int32_t m = walk.first; m <= walk.last; ++m) {
    const int32_t position = arithmeticShiftRight(minor, 8);
    const int32_t whole = arithmeticShiftRight(position, 8);
    const int32_t fraction = position - 256 * whole;
    if (whole >= 2 && whole <= kHighest) {
      uint32_t* centre = frame + m * kAlong + whole * kAcross;
      // The tent's weights at k = -1 .. 2, as weight(fraction - 256 k):
      // |fraction - 256 k| is 256 + fraction, fraction, 256 - fraction and
      // 512 - fraction. The pixel at k = -2 (distance 512 + fraction) never
      // gets a weight above 0.
      addLightAlways(centre[-kAcross], arithmeticShiftRight((255 - ((256 + fraction) >> 1)) * level, 8));
      addLightAlways(centre[0], arithmeticShiftRight((255 - (fraction >> 1)) * level, 8));
      addLightAlways(centre[kAcross], arithmeticShiftRight((255 - ((256 - fraction) >> 1)) * level, 8));
      addLightAlways(centre[2 * kAcross], arithmeticShiftRight((255 - ((512 - fraction) >> 1)) * level, 8));
    }
    minor = wrapAdd(minor, walk.slope);
  }
}

}  // namespace

void drawGlowLinesScalar(uint32_t* frame, const GlowLine* lines, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    LineWalk walk;
    if (!startWalk(lines[i], walk)) continue;
    if (walk.alongX) {
      walkLine<kFrameWidth>(frame, walk);
    } else {
      walkLine<1>(frame, walk);
    }
  }
}

}  // namespace glow_lines
