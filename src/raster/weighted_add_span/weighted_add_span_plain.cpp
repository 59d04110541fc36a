#include "raster/weighted_add_span/weighted_add_span.h"

#include "math/fixed_point.h"
#include "raster/pixel.h"

namespace weighted_add_span {

void addWeightedSpanPlain(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                          uint32_t weight) {
  for (int32_t x = 0; x < count; ++x, u = wrapAdd(u, step)) {
    const uint32_t pixel = source[fixed16ToInt(u)];
    if (pixel == 0) continue;
    // Red and blue share one multiply: with weight <= 255 neither product
    // reaches the other's field.
    const uint32_t redBlue = (((pixel & (kRedMask | kBlueMask)) * weight) >> 8) & (kRedMask | kBlueMask);
    const uint32_t green = (((pixel & kGreenMask) * weight) >> 8) & kGreenMask;
    destination[x] = addPixelsSaturated(destination[x], redBlue | green);
  }
}

}  // namespace weighted_add_span
