#include <algorithm>

#include "boxes/image/dispersion/dispersion.h"

namespace dispersion {

void dispersePlain(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                   uint32_t pull) {
  const auto lastColumn = static_cast<uint32_t>(width - 1);
  const auto lastRow = static_cast<uint32_t>(height - 1);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t m = map[rowStart + x] & 0xFFu;
      // With a pull of 255 it reaches 31 pixels; a larger pull reaches
      // further and the product wraps as 32-bit unsigned.
      const uint32_t d = (m * pull) >> 11;
      const uint32_t sx = std::min(static_cast<uint32_t>(x) + d, lastColumn);
      const uint32_t sy = std::min(static_cast<uint32_t>(y) + d, lastRow);
      target[rowStart + x] = source[static_cast<int64_t>(sy) * width + sx];
    }
  }
}

}  // namespace dispersion
