#include "boxes/3d/glow_lines/glow_lines.h"

#include <algorithm>

#include "boxes/3d/glow_lines/glow_lines_setup.h"
#include "math/fixed_point.h"

namespace glow_lines {

namespace {

// The line's light is added to the blue channel and written back as a grey,
// so whatever colour the pixel had, only its blue byte counts.
inline void addLight(uint32_t& pixel, int32_t w) {
  if (w <= 0) return;
  const uint32_t c = static_cast<uint32_t>(std::min(255, w + static_cast<int32_t>(pixel & 0xFFu)));
  pixel = (c << 16) | (c << 8) | c;
}

void drawLine(uint32_t* frame, const GlowLine& line) {
  LineWalk walk;
  if (!startWalk(line, walk)) return;
  // Across a column (mostly horizontal lines) or along a row.
  const int32_t across = walk.alongX ? kFrameWidth : 1;
  const int32_t along = walk.alongX ? 1 : kFrameWidth;
  const int32_t highest = (walk.alongX ? kFrameHeight : kFrameWidth) - 3;
  Fixed16 minor = walk.minor;
  for (int32_t m = walk.first; m <= walk.last; ++m) {
    const int32_t position = arithmeticShiftRight(minor, 8);  // 24.8
    const int32_t whole = arithmeticShiftRight(position, 8);
    const int32_t fraction = position - 256 * whole;
    // All five pixels must lie inside the frame; the first one gets weight
    // 0 or less anyway, since the peak sits half a pixel beyond the line.
    if (whole >= 2 && whole <= highest) {
      uint32_t* centre = frame + m * along + whole * across;
      for (int32_t k = -2; k <= 2; ++k) addLight(centre[k * across], weight(fraction - 256 * k, walk.level));
    }
    minor = wrapAdd(minor, walk.slope);
  }
}

}  // namespace

void drawGlowLinesPlain(uint32_t* frame, const GlowLine* lines, int32_t count) {
  for (int32_t i = 0; i < count; ++i) drawLine(frame, lines[i]);
}

}  // namespace glow_lines
