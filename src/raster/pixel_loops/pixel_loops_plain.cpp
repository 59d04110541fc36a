/*
 * Rewrites the array in place, one pixel at a time; a count of zero or less changes nothing. The
 * SSE2 loops also hand their leftover pixels to these functions.
 */
#include <algorithm>

#include "raster/pixel.h"
#include "raster/pixel_loops/pixel_loops.h"

namespace pixel_loops {

namespace {

uint32_t uniformPixel(int32_t level) {
  const uint32_t v = static_cast<uint32_t>(level);
  return makePixel(v, v, v);
}

}  // namespace

void fadePlain(uint32_t* pixels, int64_t count, int32_t factor) {
  const uint32_t f = static_cast<uint32_t>(factor);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t red = std::min(((p & kRedMask) * f) >> 8, kRedMask) & kRedMask;
    // The product keeps fraction bits below the channel, and the last mask drops them: green 3 at
    // factor 128 gives 0x300 * 128 >> 8 = 0x180, masked to 0x100, which is 1.
    const uint32_t green = std::min(((p & kGreenMask) * f) >> 8, kGreenMask) & kGreenMask;
    const uint32_t blue = std::min(((p & kBlueMask) * f) >> 8, kBlueMask);
    pixels[i] = red | green | blue;
  }
}

void invertPlain(uint32_t* pixels, int64_t count) {
  // The low 24 bits are all ones, so no channel borrows from its neighbour.
  for (int64_t i = 0; i < count; ++i) pixels[i] = 0xFFFFFFu - pixels[i];
}

void subLevelPlain(uint32_t* pixels, int64_t count, int32_t level) {
  const uint32_t levelPixel = uniformPixel(level);
  for (int64_t i = 0; i < count; ++i) pixels[i] = subPixelsSaturated(pixels[i], levelPixel);
}

void addLevelPlain(uint32_t* pixels, int64_t count, int32_t level) {
  const uint32_t levelPixel = uniformPixel(level);
  for (int64_t i = 0; i < count; ++i) pixels[i] = addPixelsSaturated(pixels[i], levelPixel);
}

}  // namespace pixel_loops
