#include "boxes/3d/glow_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"

namespace {

constexpr int32_t kFrameWidth = 512;
constexpr int32_t kFrameHeight = 256;

inline int64_t roundHalf(float v) { return truncateToInt32(static_cast<double>(v) + 0.5); }

// Tent weight of a pixel at 24.8 distance `a` from the line's centre.
inline int32_t weight(int32_t a, int32_t intensity) {
  return arithmeticShiftRight((255 - (std::abs(a) >> 1)) * intensity, 8);
}

// The line's light is added to the blue channel and written back as a grey,
// so whatever colour the pixel had, only its blue byte counts.
inline void addLight(uint32_t& pixel, int32_t w) {
  if (w <= 0) return;
  const uint32_t c = static_cast<uint32_t>(std::min(255, w + static_cast<int32_t>(pixel & 0xFFu)));
  pixel = (c << 16) | (c << 8) | c;
}

// Walks the major axis from `start` to `end` (already rounded) with the
// minor coordinate in 16.16 (`minor`, half pixel included) and lights the
// five pixels across the line at every step; `lightStep` does the clipping
// and the writing for one step.
template <class LightStep>
void walk(int64_t start, int64_t end, int64_t lowest, int64_t highest, Fixed16 minor, Fixed16 slope,
          LightStep lightStep) {
  // Steps outside the frame along the major axis write nothing, but the
  // minor coordinate moves over them all the same.
  const int64_t first = std::max(start, lowest);
  const int64_t last = std::min(end, highest);
  if (first > last) return;
  minor = static_cast<int32_t>(static_cast<uint32_t>(minor) +
                               static_cast<uint32_t>(first - start) * static_cast<uint32_t>(slope));
  for (int64_t m = first; m <= last; ++m) {
    const int32_t position = arithmeticShiftRight(minor, 8);  // 24.8
    const int32_t whole = arithmeticShiftRight(position, 8);
    const int32_t fraction = position - 256 * whole;
    lightStep(static_cast<int32_t>(m), whole, fraction);
    minor = wrapAdd(minor, slope);
  }
}

}  // namespace

void drawGlowLine(VLM_Surface& dst, float x0, float y0, float x1, float y1, int32_t intensity) {
  if (!dst.hasSize(kFrameWidth, kFrameHeight) || intensity <= 0) return;
  if (x0 == x1 && y0 == y1) return;
  const int32_t level = std::min(intensity, 255);
  uint32_t* pixels = dst.pixels;

  if (std::fabs(static_cast<double>(x0) - x1) > std::fabs(static_cast<double>(y0) - y1)) {
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int64_t xs = roundHalf(x0);
    const int64_t xe = roundHalf(x1);
    const Fixed16 slope = truncateToInt32((static_cast<double>(y1) - y0) * 65536.0 / (static_cast<double>(x1) - x0));
    const Fixed16 start = wrapAdd(
        truncateToInt32(static_cast<double>(y0) * 65536.0 - (static_cast<double>(x0) - static_cast<double>(xs)) * slope),
        32768);
    walk(xs, xe, 0, kFrameWidth - 1, start, slope, [&](int32_t x, int32_t yi, int32_t f) {
      // All five rows must lie inside the frame; row yi - 2 gets weight 0
      // anyway, since the peak sits half a pixel below the line.
      if (yi < 2 || yi > kFrameHeight - 3) return;
      for (int32_t k = -2; k <= 2; ++k) addLight(pixels[(yi + k) * kFrameWidth + x], weight(f - 256 * k, level));
    });
  } else {
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int64_t ys = roundHalf(y0);
    const int64_t ye = roundHalf(y1);
    const Fixed16 slope = truncateToInt32((static_cast<double>(x1) - x0) * 65536.0 / (static_cast<double>(y1) - y0));
    const Fixed16 start = wrapAdd(
        truncateToInt32(static_cast<double>(x0) * 65536.0 - (static_cast<double>(y0) - static_cast<double>(ys)) * slope),
        32768);
    walk(ys, ye, 0, kFrameHeight - 1, start, slope, [&](int32_t y, int32_t xi, int32_t f) {
      if (xi < 2 || xi > kFrameWidth - 3) return;
      uint32_t* row = pixels + y * kFrameWidth;
      for (int32_t k = -2; k <= 2; ++k) addLight(row[xi + k], weight(f - 256 * k, level));
    });
  }
}
