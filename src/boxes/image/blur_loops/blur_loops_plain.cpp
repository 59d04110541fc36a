/*
 * Runs both recursive blur passes in place, one pixel at a time, so each blend reads a neighbour
 * that is already blurred.
 */
#include "boxes/image/blur_loops/blur_loops.h"
#include "boxes/image/blur_loops/blur_loops_blend.h"

namespace blur_loops {

void smearRowsPlain(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  if (width <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    // Column 0 turns black, which is why the chain can start from left = 0.
    row[0] = 0;
    uint32_t left = 0;
    for (int32_t x = 1; x < width; ++x) {
      left = blurBlend(left, weightLeft, row[x], weightCurrent);
      row[x] = left;
    }
  }
}

void smearColumnsPlain(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                       const uint32_t* weightUp) {
  // Row 0 stays unchanged and seeds row 1; going downwards keeps above a finished row.
  for (int32_t y = 1; y < height; ++y) {
    const uint32_t* above = pixels + static_cast<int64_t>(y - 1) * width;
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) row[x] = blurBlend(row[x], weightOwn[x], above[x], weightUp[x]);
  }
}

}  // namespace blur_loops
