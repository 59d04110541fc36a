/*
 * Pulls pixels four at a time where no clamp is needed and finishes each row with the shared
 * scalar pieces. The bounds are worked out first, and a pull or width too large for the 16-bit
 * products sends the whole call to disperseScalar. Otherwise a row passes through vector groups,
 * an unclamped tail and a clamped tail, with x carrying the first column not yet done.
 */
#include "boxes/image/dispersion/dispersion.h"
#include "boxes/image/dispersion/dispersion_setup.h"

#if defined(VELMOR_X86)

namespace dispersion {
VELMOR_LEVEL_BEGIN(Sse2)

void disperseSse2(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
                  uint32_t pull) {
  const PullBounds bounds = pullBounds(width, height, pull);
  if (!bounds.fitsMultiplyAdd) {
    disperseScalar(target, source, map, width, height, pull);
    return;
  }
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  const __m128i pullVector = _mm_set1_epi32(static_cast<int32_t>(pull));
  const __m128i step = _mm_set1_epi32(static_cast<int32_t>(bounds.diagonal));
  const __m128i four = _mm_set1_epi32(4);
  // Row after row in memory order, as the scalar tier.
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    int32_t x = 0;
    // Rows from firstClampedRow on keep x = 0, so the clamping loop does them whole.
    if (y < bounds.firstClampedRow) {
      const uint32_t* sourceRow = source + rowStart;
      const auto fastEnd = static_cast<int32_t>(bounds.firstClampedColumn);
      // Four offsets at a time.
      __m128i columns = _mm_setr_epi32(0, 1, 2, 3);
      alignas(16) int32_t offsets[4];
      for (; x + 4 <= fastEnd; x += 4) {
        const __m128i m =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(map + rowStart + x)), byteMask);
        const __m128i d = _mm_srli_epi32(_mm_madd_epi16(m, pullVector), 11);
        // For width 100 the step is 101: d = 31 in column 2 gives 31 * 101 + 2 = 3133, which is 31
        // rows down at column 33.
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_add_epi32(_mm_madd_epi16(d, step), columns));
        columns = _mm_add_epi32(columns, four);
        // Read all four before writing: none of them lies before x.
        const uint32_t p0 = sourceRow[offsets[0]];
        const uint32_t p1 = sourceRow[offsets[1]];
        const uint32_t p2 = sourceRow[offsets[2]];
        const uint32_t p3 = sourceRow[offsets[3]];
        target[rowStart + x] = p0;
        target[rowStart + x + 1] = p1;
        target[rowStart + x + 2] = p2;
        target[rowStart + x + 3] = p3;
      }
      pullRowScalar(target + rowStart, map + rowStart, sourceRow, x, fastEnd, pull, bounds.diagonal);
      x = fastEnd;
    }
    pullClampedRowScalar(target, source, map, y, x, width, height, pull);
  }
}

VELMOR_LEVEL_END(Sse2)
}  // namespace dispersion

#endif
