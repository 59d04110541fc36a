#include "boxes/image/dispersion/dispersion.h"
#include "boxes/image/dispersion/dispersion_setup.h"
#include "simd/avx2_blocks.h"

#if defined(VELMOR_X86)

namespace dispersion {
VELMOR_LEVEL_BEGIN(Avx2)

namespace {

// Eight unclamped pulls of one row at a time (columns x .. end - 1):
// offsets in a vector, with k and width + 1 below 32768 as for
// the SSE2 loop, then the source pixels read one by one from the offsets
// in registers (cheaper than a gather here) and written in turn, as the
// plain loop does; the map values of all eight are read first, and none of
// the pulls lies before its own column, so an output that is also the
// source or the map sees what the plain loop sees. Returns the first column
// not done. Both row loops stay out of line, as they were measured.
[[gnu::noinline]] int32_t pullRowAvx2(uint32_t* target, const uint32_t* mapRow, const uint32_t* sourceRow, int32_t x,
                                      int32_t end, uint32_t k, int64_t diagonal) {
  const __m256i byteMask = _mm256_set1_epi32(0xFF);
  const __m256i pull = _mm256_set1_epi32(static_cast<int32_t>(k));
  const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(diagonal));
  // Offsets from the group's own first column, whose pixel address moves
  // with x, so no column vector needs stepping.
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
#pragma GCC unroll 2
  for (; x + 8 <= end; x += 8) {
    const __m256i m =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mapRow + x)), byteMask);
    const __m256i d = _mm256_srli_epi32(_mm256_madd_epi16(m, pull), 11);
    const __m256i offsets = _mm256_add_epi32(_mm256_madd_epi16(d, step), lanes);
    avx2_blocks::copyByIndex8(target + x, sourceRow + x, offsets);
  }
  return x;
}

// The same for pulls that may pass the last column or row (columns x ..
// width - 1 of row y): both ends clamped, eight at a time. The index
// counts from the row's own first source pixel: the rows the clamped pull
// goes down are at most d and the clamped column is below the width, both
// below 32768, so it is one more multiply-add (the source row number itself
// may not be: a surface can be taller than that).
[[gnu::noinline]] int32_t pullClampedRowAvx2(uint32_t* target, const uint32_t* mapRow, const uint32_t* sourceRow,
                                             int32_t y, int32_t x, int32_t width, int32_t height, uint32_t k) {
  const __m256i byteMask = _mm256_set1_epi32(0xFF);
  const __m256i pull = _mm256_set1_epi32(static_cast<int32_t>(k));
  const __m256i rowLength = _mm256_set1_epi32(width);
  const __m256i lastColumn = _mm256_set1_epi32(width - 1);
  const __m256i lastRow = _mm256_set1_epi32(height - 1);
  const __m256i row = _mm256_set1_epi32(y);
  __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (; x + 8 <= width; x += 8) {
    const __m256i m =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mapRow + x)), byteMask);
    const __m256i d = _mm256_srli_epi32(_mm256_madd_epi16(m, pull), 11);
    const __m256i sourceColumn = _mm256_min_epu32(_mm256_add_epi32(columns, d), lastColumn);
    const __m256i rowsDown = _mm256_sub_epi32(_mm256_min_epu32(_mm256_add_epi32(row, d), lastRow), row);
    const __m256i index = _mm256_add_epi32(_mm256_madd_epi16(rowsDown, rowLength), sourceColumn);
    columns = _mm256_add_epi32(columns, _mm256_set1_epi32(8));
    avx2_blocks::copyByIndex8(target + x, sourceRow, index);
  }
  return x;
}

}  // namespace

void disperseAvx2(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                  uint32_t pull) {
  const PullBounds bounds = pullBounds(width, height, pull);
  if (!bounds.fitsMultiplyAdd) {
    disperseScalar(target, source, map, width, height, pull);
    return;
  }
  // Row after row in memory order, as the scalar tier.
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    int32_t x = 0;
    if (y < bounds.firstClampedRow) {
      // The clamping loop takes over at a whole group, so that the row
      // ends in groups of eight rather than in single pixels.
      const int32_t fastEnd = static_cast<int32_t>(bounds.firstClampedColumn) & ~7;
      x = pullRowAvx2(target + rowStart, map + rowStart, source + rowStart, x, fastEnd, pull, bounds.diagonal);
    }
    x = pullClampedRowAvx2(target + rowStart, map + rowStart, source + rowStart, y, x, width, height, pull);
    pullClampedRowScalar(target, source, map, y, x, width, height, pull);
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace dispersion

#endif
