#include "boxes/image/VLM_BoxDispersion.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "simd/avx2_blocks.h"
#define VELMOR_DISPERSE_AVX2 1
#endif

#include "simd/cpu_features.h"
#include "raster/fixed_point.h"
#include "script/box_contract.h"

namespace {

// The source and the map must hold every pixel the output has.
bool coversOutput(const VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map) {
  return out.pixels != nullptr && source.pixels != nullptr && map.pixels != nullptr && source.width >= out.width &&
         source.height >= out.height && map.width >= out.width && map.height >= out.height;
}

// The pull per map step, from the amount; a negative amount pulls nothing.
uint32_t pullAmount(float amount) { return static_cast<uint32_t>(std::max(truncateToInt32(amount * 255.0f), 0)); }

}  // namespace

void VLM_BoxDispersion::dispersePlain(VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map, float amount) {
  if (!coversOutput(out, source, map)) return;
  const int32_t width = out.width;
  const int32_t height = out.height;
  const uint32_t k = pullAmount(amount);
  const auto lastColumn = static_cast<uint32_t>(width - 1);
  const auto lastRow = static_cast<uint32_t>(height - 1);
  // Every read lies at or after the pixel being written (in memory order),
  // so an output that is also the source or the map still reads the
  // picture as it was before the call.
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t m = map.pixels[rowStart + x] & 0xFFu;
      // With k = 255 the pull reaches 31 pixels; a larger amount reaches
      // further and the product wraps as 32-bit unsigned.
      const uint32_t d = (m * k) >> 11;
      const uint32_t sx = std::min(static_cast<uint32_t>(x) + d, lastColumn);
      const uint32_t sy = std::min(static_cast<uint32_t>(y) + d, lastRow);
      out.pixels[rowStart + x] = source.pixels[static_cast<int64_t>(sy) * width + sx];
    }
  }
}

namespace {

// Every pull is at most this far: the largest d any map value gives.
uint32_t longestPull(uint32_t k) {
  if (k <= UINT32_MAX / 255u) return (255u * k) >> 11;
  return UINT32_MAX >> 11;  // the product may wrap: any 21-bit d
}

#if defined(VELMOR_DISPERSE_AVX2)
// Eight unclamped pulls of one row at a time (columns x .. end - 1):
// offsets in a vector, with k and width + 1 below 32768 as for
// the SSE2 loop, then the source pixels read one by one from the offsets
// in registers (cheaper than a gather here) and written in turn, as the
// plain loop does; the map values of all eight are read first, and none of
// the pulls lies before its own column, so an output that is also the
// source or the map sees what the plain loop sees. Returns the first column
// not done.
__attribute__((target("avx2"))) int32_t pullRowAvx2(uint32_t* target, const uint32_t* mapRow,
                                                    const uint32_t* sourceRow, int32_t x, int32_t end, uint32_t k,
                                                    int64_t diagonal) {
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
__attribute__((target("avx2"))) int32_t pullClampedRowAvx2(uint32_t* target, const uint32_t* mapRow,
                                                           const uint32_t* sourceRow, int32_t y, int32_t x,
                                                           int32_t width, int32_t height, uint32_t k) {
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
#endif

}  // namespace

void VLM_BoxDispersion::disperse(VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map, float amount) {
  if (!coversOutput(out, source, map)) return;
  const int32_t width = out.width;
  const int32_t height = out.height;
  const uint32_t k = pullAmount(amount);
  const auto lastColumn = static_cast<uint32_t>(width - 1);
  const auto lastRow = static_cast<uint32_t>(height - 1);
  const int64_t reach = longestPull(k);
  // Columns before this one cannot be pulled past the last column, nor rows
  // before firstClampedRow past the last row; there the pull is a plain
  // offset of d rows and d columns.
  const int64_t firstClampedColumn = std::clamp<int64_t>(width - reach, 0, width);
  const int64_t firstClampedRow = std::clamp<int64_t>(height - reach, 0, height);
  const int64_t diagonal = static_cast<int64_t>(width) + 1;
  const uint32_t* mapPixels = map.pixels;
  const uint32_t* sourcePixels = source.pixels;
  uint32_t* target = out.pixels;
  // With k and width + 1 below 32768 both products of the vector loops fit
  // the signed 16 x 16 -> 32-bit multiply-add (the map value and d sit in
  // the low half of their lane, 0 above).
  const bool vectors = k < 32768u && diagonal < 32768;
#if defined(VELMOR_DISPERSE_AVX2)
  const bool useAvx2 = vectors && cpu_features::hasAvx2();
#endif
  // Row after row in memory order; every pixel comes after all those it
  // could read (none lies above or to the left of it), so an output that
  // is also the source or the map sees what the plain loop sees.
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    int32_t x = 0;
    if (y < firstClampedRow) {
      const uint32_t* sourceRow = sourcePixels + rowStart;
      auto fastEnd = static_cast<int32_t>(firstClampedColumn);
#if defined(VELMOR_DISPERSE_AVX2)
      if (useAvx2) {
        // The clamping loop takes over at a whole group, so that the row
        // ends in groups of eight rather than in single pixels.
        fastEnd &= ~7;
        x = pullRowAvx2(target + rowStart, mapPixels + rowStart, sourceRow, x, fastEnd, k, diagonal);
      }
#endif
#if defined(__SSE2__)
      // Four offsets at a time.
      if (vectors) {
        const __m128i byteMask = _mm_set1_epi32(0xFF);
        const __m128i pull = _mm_set1_epi32(static_cast<int32_t>(k));
        const __m128i step = _mm_set1_epi32(static_cast<int32_t>(diagonal));
        const __m128i four = _mm_set1_epi32(4);
        __m128i columns = _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3));
        alignas(16) int32_t offsets[4];
        for (; x + 4 <= fastEnd; x += 4) {
          const __m128i m = _mm_and_si128(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(mapPixels + rowStart + x)), byteMask);
          const __m128i d = _mm_srli_epi32(_mm_madd_epi16(m, pull), 11);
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
      }
#endif
      for (; x < fastEnd; ++x) {
        const uint32_t d = ((mapPixels[rowStart + x] & 0xFFu) * k) >> 11;
        target[rowStart + x] = sourceRow[x + d * diagonal];
      }
    }
#if defined(VELMOR_DISPERSE_AVX2)
    if (useAvx2) {
      x = pullClampedRowAvx2(target + rowStart, mapPixels + rowStart, sourcePixels + rowStart, y, x, width, height, k);
    }
#endif
    for (; x < width; ++x) {
      const uint32_t d = ((mapPixels[rowStart + x] & 0xFFu) * k) >> 11;
      const uint32_t sx = std::min(static_cast<uint32_t>(x) + d, lastColumn);
      const uint32_t sy = std::min(static_cast<uint32_t>(y) + d, lastRow);
      target[rowStart + x] = sourcePixels[static_cast<int64_t>(sy) * width + sx];
    }
  }
}

void VLM_BoxDispersion::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  disperse(out, *inputs[0], *inputs[1], valueOf(functions, 0));
}
