// The plain tier of tunnel_landscape: landscape row after landscape row.

#include <algorithm>

#include "boxes/procedural/tunnel_landscape/tunnel_landscape.h"
#include "math/fixed_point.h"
#include "raster/pixel.h"

namespace tunnel_landscape {

void drawTunnelLandscapePlain(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                              const int32_t* rowOffset) {
  for (int32_t x = 0; x < kWidth; ++x) std::fill(work + x * kHeight, work + x * kHeight + kClearedRows, 0u);
  // Landscape rows run in the outer loop so that the map and the texture
  // are read along their rows; each column still sees its samples in
  // increasing i, so every span lands as in a column-by-column pass.
  int32_t prev[kWidth];
  std::fill(prev, prev + kWidth, kFirstRow);
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    // Far rows darken by m, near rows brighten by j, rows in between keep
    // the texel word unchanged.
    const int32_t j = 2 * i - 220;
    const uint32_t m = static_cast<uint32_t>(std::max(0, 570 - 8 * i));
    for (int32_t x = 0; x < kWidth; ++x) {
      // The sum wraps around the 512 x 512 map; a column overflow carries
      // into the next map row.
      const int32_t idx = wrapAdd(rowOffset[i], x) & 0x3FFFF;
      const int32_t h = std::clamp(i - ((height[idx] * i) >> 9), 0, 255);
      const int32_t before = prev[x];
      if (h == before) continue;
      uint32_t colour = texture[idx];
      if (j < -70) {
        colour = subPixelsSaturated(colour & 0xFFFFFFu, makePixel(m, m, m));
      } else if (j > 0) {
        colour = makePixel(static_cast<uint32_t>(clampChannel(static_cast<int32_t>(redOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(greenOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(blueOf(colour)) + j)));
      }
      uint32_t* column = work + x * kHeight;
      std::fill(column + std::min(h, before), column + std::max(h, before), colour);
      prev[x] = h;
    }
  }
}

}  // namespace tunnel_landscape
