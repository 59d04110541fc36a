#pragma once
// What every tier of the tunnel landscape shares, compiled for no
// particular level.

#include <algorithm>
#include <cstdint>

#include "boxes/procedural/tunnel_landscape/tunnel_landscape.h"
#include "math/fixed_point.h"
#include "raster/pixel.h"

namespace tunnel_landscape {

// The fast landscape works on bands of 16 columns, all rows of a band before
// the next: the band's 16 KiB of the work image stay in the first-level
// cache while its spans are filled, where a whole landscape row at a time
// would touch all 512 KiB. Each column still sees its samples in increasing
// row order, so every span lands as in the plain pass. For one row of a
// band, the heights and lit colours of all 16 columns are worked out
// together first.
constexpr int32_t kBand = 16;

// Light rule of landscape row i, from the plain pass: far rows subtract m
// from each channel, near rows add j, rows in between keep the word.
struct RowLight {
  int32_t j;
  uint32_t m;
  explicit RowLight(int32_t i) : j(2 * i - 220), m(static_cast<uint32_t>(std::max(0, 570 - 8 * i))) {}
  bool darkens() const { return j < -70; }
  bool brightens() const { return j > 0; }
};

// One column's sample, as the plain pass computes it.
inline void sampleOne(const uint8_t* height, const uint32_t* texture, int32_t idx, int32_t i, const RowLight& light,
                      int32_t& h, uint32_t& colour) {
  h = std::clamp(i - ((height[idx] * i) >> 9), 0, 255);
  colour = texture[idx];
  if (light.darkens()) {
    colour = subPixelsSaturated(colour & 0xFFFFFFu, makePixel(light.m, light.m, light.m));
  } else if (light.brightens()) {
    const int32_t j = light.j;
    colour = makePixel(static_cast<uint32_t>(clampChannel(static_cast<int32_t>(redOf(colour)) + j)),
                       static_cast<uint32_t>(clampChannel(static_cast<int32_t>(greenOf(colour)) + j)),
                       static_cast<uint32_t>(clampChannel(static_cast<int32_t>(blueOf(colour)) + j)));
  }
}

}  // namespace tunnel_landscape
