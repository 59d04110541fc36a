#include <algorithm>

#include "raster/radial_blur/radial_blur.h"
#include "raster/radial_blur/radial_blur_setup.h"

namespace radial_blur {

void rayPass(uint32_t* pixels, int32_t cx, int32_t cy) {
  // Rays in their reference order, as steps (x, y) away from the centre.
  constexpr int32_t kRays[8][2] = {{1, 1}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}};
  for (const auto& ray : kRays) {
    const int32_t stepX = ray[0];
    const int32_t stepY = ray[1];
    const int32_t stride = stepX + stepY * kGridWidth;
    int32_t x = cx + stepX;
    int32_t y = cy + stepY;
    // A ray leaves the grid once and never comes back.
    for (int32_t k = 1; k < kGridWidth && x >= 0 && x < kGridWidth && y >= 0 && y < kGridHeight; ++k) {
      uint32_t* pixel = pixels + x + y * kGridWidth;
      *pixel = rayPixel(*(pixel - stride), *pixel);
      x += stepX;
      y += stepY;
    }
  }
}

namespace {

// One quadrant; signX and signY point away from the centre. Rows move away
// from the centre row; within a row the steep part (|dx| < |dy|) comes
// first, then the flat part (|dx| > |dy|); |dx| = |dy| is a diagonal ray.
void quadrantPassPlain(uint32_t* pixels, int32_t cx, int32_t cy, int32_t signX, int32_t signY) {
  // Number of columns from the centre column (exclusive) to the grid edge.
  const int32_t columnsOut = signX > 0 ? kGridWidth - 1 - cx : cx;
  const int32_t rowsOut = signY > 0 ? kGridHeight - 1 - cy : cy;
  const int32_t inwardRow = -signY * kGridWidth;
  for (int32_t dy = 1; dy <= rowsOut; ++dy) {
    uint32_t* row = pixels + (cy + signY * dy) * kGridWidth + cx;
    // Steep part: S is straight toward the centre row, D diagonal.
    const int32_t steepEnd = std::min(dy - 1, columnsOut);
    for (int32_t dx = 1; dx <= steepEnd; ++dx) {
      uint32_t* pixel = row + signX * dx;
      *pixel = octantPixel(pixel[inwardRow], pixel[inwardRow - signX], *pixel, crossingFraction(dx, dy));
    }
    // Flat part: S is straight toward the centre column, D diagonal.
    for (int32_t dx = dy + 1; dx <= columnsOut; ++dx) {
      uint32_t* pixel = row + signX * dx;
      *pixel = octantPixel(pixel[-signX], pixel[inwardRow - signX], *pixel, crossingFraction(dy, dx));
    }
  }
}

}  // namespace

void blurFramePlain(uint32_t* pixels, int32_t cx, int32_t cy) {
  rayPass(pixels, cx, cy);
  quadrantPassPlain(pixels, cx, cy, 1, 1);    // below-right
  quadrantPassPlain(pixels, cx, cy, -1, 1);   // below-left
  quadrantPassPlain(pixels, cx, cy, 1, -1);   // above-right
  quadrantPassPlain(pixels, cx, cy, -1, -1);  // above-left
}

}  // namespace radial_blur
