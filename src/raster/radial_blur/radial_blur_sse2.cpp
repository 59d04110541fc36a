#include <algorithm>
#include <array>
#include <utility>

#include "raster/radial_blur/radial_blur.h"
#include "raster/radial_blur/radial_blur_setup.h"

#if defined(VELMOR_X86)

namespace radial_blur {
VELMOR_LEVEL_BEGIN(Sse2)

namespace {

#include "raster/radial_blur/radial_blur_four.h"

// Every octant pixel reads only its own old value and neighbours that are
// final when it is computed (ray pixels, or octant pixels one step closer to
// the centre), so any order that computes those neighbours first gives the
// same pixels. In the steep part a pixel needs only the row before it, so a
// row is done four pixels at a time; the flat part is its mirror image and
// is done one column at a time, four rows at a time.
void quadrantPassSse2(uint32_t* pixels, int32_t cx, int32_t cy, int32_t signX, int32_t signY) {
  const int32_t columnsOut = signX > 0 ? kGridWidth - 1 - cx : cx;
  const int32_t rowsOut = signY > 0 ? kGridHeight - 1 - cy : cy;
  const int32_t inwardRow = -signY * kGridWidth;
  uint32_t* centre = pixels + cy * kGridWidth + cx;
  const FractionTable& table = fractionTable();
  // Steep part, row after row; within a row the four pixels dx..dx+3 lie at
  // increasing addresses going right and decreasing going left.
  for (int32_t dy = 2; dy <= rowsOut; ++dy) {
    uint32_t* row = centre + signY * dy * kGridWidth;
    const int32_t steepEnd = std::min(dy - 1, columnsOut);
    int32_t dx = 1;
    if (steepEnd >= 4) {
      for (; dx + 3 <= steepEnd; dx += 4) {
        uint32_t* block = signX > 0 ? row + dx : row - (dx + 3);
        const __m128i forward = fractionsOf(table, dy, dx);
        const __m128i fractions = signX > 0 ? forward : reversed(forward);
        store(block, octantFour(load(block + inwardRow), load(block + inwardRow - signX), load(block), fractions));
      }
    }
    for (; dx <= steepEnd; ++dx) {
      uint32_t* pixel = row + signX * dx;
      *pixel = octantPixel(pixel[inwardRow], pixel[inwardRow - signX], *pixel, crossingFraction(dx, dy));
    }
  }
  // Flat part, in strips of a few rows (more rows 2 KiB apart would keep
  // evicting each other from the cache), each strip column after column
  // from a copy of the column before: previous[k] is the pixel k rows out
  // in column dx - 1. The row above a strip is final: the centre row or the
  // strip before.
  std::array<uint32_t, kGridHeight + 4> columnA{};
  std::array<uint32_t, kGridHeight + 4> columnB{};
  uint32_t* previous = columnA.data();
  uint32_t* current = columnB.data();
  const int32_t rowStride = -inwardRow;
  constexpr int32_t kStripRows = 12;
  // Rows at or past the last column have no flat part (nor, beyond it, a
  // diagonal pixel to read).
  for (int32_t first = 1; first <= rowsOut && first < columnsOut; first += kStripRows) {
    const int32_t last = std::min(first + kStripRows - 1, rowsOut);
    // Column `first` holds the diagonal at row `first`.
    previous[first - 1] = centre[signX * first + (first - 1) * rowStride];
    previous[first] = centre[signX * first + first * rowStride];
    for (int32_t dx = first + 1; dx <= columnsOut; ++dx) {
      uint32_t* column = centre + signX * dx;
      const int32_t flatEnd = std::min(dx - 1, last);
      current[first - 1] = column[(first - 1) * rowStride];
      int32_t dy = first;
      for (; dy + 3 <= flatEnd; dy += 4) {
        uint32_t* p = column + dy * rowStride;
        const __m128i own = _mm_setr_epi32(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[rowStride]),
                                           static_cast<int32_t>(p[2 * rowStride]),
                                           static_cast<int32_t>(p[3 * rowStride]));
        const __m128i result = octantFour(load(previous + dy), load(previous + dy - 1), own, fractionsOf(table, dx, dy));
        store(current + dy, result);
        // Taken from the register: reading them back from the store just
        // made would wait for it.
        p[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(result));
        p[rowStride] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(result, 4)));
        p[2 * rowStride] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(result, 8)));
        p[3 * rowStride] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(result, 12)));
      }
      for (; dy <= flatEnd; ++dy) {
        uint32_t* pixel = column + dy * rowStride;
        *pixel = octantPixel(previous[dy], previous[dy - 1], *pixel, crossingFraction(dy, dx));
        current[dy] = *pixel;
      }
      // The diagonal pixel of this column, read by the next one.
      if (dx <= last) current[dx] = column[dx * rowStride];
      std::swap(previous, current);
    }
  }
}

}  // namespace

void blurFrameSse2(uint32_t* pixels, int32_t cx, int32_t cy) {
  rayPass(pixels, cx, cy);
  // The quadrants touch disjoint pixels and read only ray pixels of each
  // other's, so their order does not matter either.
  quadrantPassSse2(pixels, cx, cy, 1, 1);
  quadrantPassSse2(pixels, cx, cy, -1, 1);
  quadrantPassSse2(pixels, cx, cy, 1, -1);
  quadrantPassSse2(pixels, cx, cy, -1, -1);
}

VELMOR_LEVEL_END(Sse2)
}  // namespace radial_blur

#endif
