#include "boxes/image/dispersion/dispersion.h"
#include "boxes/image/dispersion/dispersion_setup.h"

namespace dispersion {

// Row after row in memory order; every pixel comes after all those it
// could read (none lies above or to the left of it), so a target that is
// also the source or the map sees what the plain loop sees.
void disperseScalar(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                    uint32_t pull) {
  const PullBounds bounds = pullBounds(width, height, pull);
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    int32_t x = 0;
    if (y < bounds.firstClampedRow) {
      x = static_cast<int32_t>(bounds.firstClampedColumn);
      pullRowScalar(target + rowStart, map + rowStart, source + rowStart, 0, x, pull, bounds.diagonal);
    }
    pullClampedRowScalar(target, source, map, y, x, width, height, pull);
  }
}

}  // namespace dispersion
