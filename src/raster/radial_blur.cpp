// Radial blur: light streaks radiating from a centre, in place.
//
// Every pixel is rebuilt from its own old value and from one or two
// neighbours one step closer to the centre that were already rebuilt in this
// call, so colour is carried outward along the lines to the centre. The eight
// rays through the centre (axes and diagonals) carry it with a decay of one
// step per pixel; the octants between them blend a straight and a diagonal
// neighbour with weights that sum to one (no decay).

#include <algorithm>
#include <array>

#include "raster/VLM_Surface.h"
#include "raster/pixel.h"

namespace {

// The pass is defined on the frame grid itself.
constexpr int32_t kGridWidth = 512;
constexpr int32_t kGridHeight = 256;

// g(v) = (1507 * v) >> 16, which is trunc(v * 0.023) for every channel value.
constexpr uint32_t kGlowFactor = 1507;

inline uint32_t glow(uint32_t channel) { return (kGlowFactor * channel) >> 16; }

// One ray pixel: each channel becomes min(max(p - 1, 0) + g(v), 255), the
// integer form of trunc(p * 0.996875f + trunc(v * 0.023)).
inline uint32_t rayPixel(uint32_t inward, uint32_t own) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t p = (inward >> shift) & 0xFFu;
    const uint32_t v = (own >> shift) & 0xFFu;
    const uint32_t carried = p > 0 ? p - 1 : 0;
    result |= std::min(carried + glow(v), 255u) << shift;
  }
  return result;
}

// Exact floor(n / d) for n < 2^24 and 1 <= d < 512 by a multiply: with
// m = floor(2^36 / d) + 1 the error n * (m - 2^36 / d) / 2^36 stays below
// 1 / d, so (n * m) >> 36 never rounds past the true quotient. This replaces
// one division per octant pixel.
constexpr int kReciprocalShift = 36;
constexpr std::array<uint64_t, kGridWidth> makeReciprocals() {
  std::array<uint64_t, kGridWidth> table{};
  for (uint64_t d = 1; d < kGridWidth; ++d) table[d] = (uint64_t{1} << kReciprocalShift) / d + 1;
  return table;
}
constexpr std::array<uint64_t, kGridWidth> kReciprocals = makeReciprocals();

// F = (minor << 16) / major, the 16.16 fraction at which the line to the
// centre crosses the next row or column inward.
inline uint32_t crossingFraction(int32_t minor, int32_t major) {
  const uint64_t numerator = static_cast<uint64_t>(minor) << 16;
  return static_cast<uint32_t>((numerator * kReciprocals[major]) >> kReciprocalShift);
}

// One octant pixel: each channel becomes
// min(floor(F * d / 65536) + floor((65536 - F) * s / 65536) + g(v), 255);
// the two neighbour shares are truncated separately.
inline uint32_t octantPixel(uint32_t straight, uint32_t diagonal, uint32_t own, uint32_t fraction) {
  const uint32_t rest = 65536u - fraction;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t s = (straight >> shift) & 0xFFu;
    const uint32_t d = (diagonal >> shift) & 0xFFu;
    const uint32_t v = (own >> shift) & 0xFFu;
    const uint32_t sum = ((fraction * d) >> 16) + ((rest * s) >> 16) + glow(v);
    result |= std::min(sum, 255u) << shift;
  }
  return result;
}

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

// One quadrant; signX and signY point away from the centre. Rows move away
// from the centre row; within a row the steep part (|dx| < |dy|) comes
// first, then the flat part (|dx| > |dy|); |dx| = |dy| is a diagonal ray.
void quadrantPass(uint32_t* pixels, int32_t cx, int32_t cy, int32_t signX, int32_t signY) {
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

void VLM_Surface::radialBlur(int32_t cx, int32_t cy) {
  // The passes are laid out on the 512 x 256 frame grid (row stride, edges
  // and centre range); any other surface is left alone rather than read
  // beyond its pixels.
  if (!hasSize(kGridWidth, kGridHeight)) return;
  cx = std::clamp(cx, 2, kGridWidth - 2);
  cy = std::clamp(cy, 2, kGridHeight - 2);
  rayPass(pixels, cx, cy);
  quadrantPass(pixels, cx, cy, 1, 1);    // below-right
  quadrantPass(pixels, cx, cy, -1, 1);   // below-left
  quadrantPass(pixels, cx, cy, 1, -1);   // above-right
  quadrantPass(pixels, cx, cy, -1, -1);  // above-left
}
