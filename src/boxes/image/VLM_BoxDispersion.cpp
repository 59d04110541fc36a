#include "boxes/image/VLM_BoxDispersion.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/fixed_point.h"
#include "script/box_contract.h"

void VLM_BoxDispersion::dispersePlain(VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map, float amount) {
  if (out.pixels == nullptr || source.pixels == nullptr || map.pixels == nullptr) return;
  if (source.width < out.width || source.height < out.height || map.width < out.width || map.height < out.height) {
    return;
  }
  const int32_t width = out.width;
  const int32_t height = out.height;
  const auto k = static_cast<uint32_t>(std::max(truncateToInt32(amount * 255.0f), 0));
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

}  // namespace

void VLM_BoxDispersion::disperse(VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map, float amount) {
  if (out.pixels == nullptr || source.pixels == nullptr || map.pixels == nullptr) return;
  if (source.width < out.width || source.height < out.height || map.width < out.width || map.height < out.height) {
    return;
  }
  const int32_t width = out.width;
  const int32_t height = out.height;
  const auto k = static_cast<uint32_t>(std::max(truncateToInt32(amount * 255.0f), 0));
  const auto lastColumn = static_cast<uint32_t>(width - 1);
  const auto lastRow = static_cast<uint32_t>(height - 1);
  const int64_t reach = longestPull(k);
  // Columns before this one cannot be pulled past the last column, nor rows
  // before firstClampedRow past the last row; there the pull is a plain
  // offset of d rows and d columns. Read order is the plain loop's, so an
  // output that is also the source or the map still works.
  const int64_t firstClampedColumn = std::clamp<int64_t>(width - reach, 0, width);
  const int64_t firstClampedRow = std::clamp<int64_t>(height - reach, 0, height);
  const int64_t diagonal = static_cast<int64_t>(width) + 1;
  const uint32_t* mapPixels = map.pixels;
  const uint32_t* sourcePixels = source.pixels;
  uint32_t* target = out.pixels;
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    int32_t x = 0;
    if (y < firstClampedRow) {
      const uint32_t* sourceRow = sourcePixels + rowStart;
#if defined(__SSE2__)
      // Four offsets at a time: with k and width + 1 below 32768 both
      // products fit the signed 16 x 16 -> 32-bit multiply-add (the map
      // value and d sit in the low half of their lane, 0 above).
      if (k < 32768u && diagonal < 32768) {
        const __m128i byteMask = _mm_set1_epi32(0xFF);
        const __m128i pull = _mm_set1_epi32(static_cast<int32_t>(k));
        const __m128i step = _mm_set1_epi32(static_cast<int32_t>(diagonal));
        const __m128i four = _mm_set1_epi32(4);
        __m128i columns = _mm_setr_epi32(0, 1, 2, 3);
        alignas(16) int32_t offsets[4];
        for (; x + 4 <= firstClampedColumn; x += 4) {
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
      for (; x < firstClampedColumn; ++x) {
        const uint32_t d = ((mapPixels[rowStart + x] & 0xFFu) * k) >> 11;
        target[rowStart + x] = sourceRow[x + d * diagonal];
      }
    }
    for (; x < width; ++x) {
      const uint32_t d = ((mapPixels[rowStart + x] & 0xFFu) * k) >> 11;
      const uint32_t sx = std::min(static_cast<uint32_t>(x) + d, lastColumn);
      const uint32_t sy = std::min(static_cast<uint32_t>(y) + d, lastRow);
      target[rowStart + x] = sourcePixels[static_cast<int64_t>(sy) * width + sx];
    }
  }
}

void VLM_BoxDispersion::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {1}) || !hasFunctions(functions, {0}) || !hasInputs(inputs, {0, 1})) return;
  disperse(out, *inputs[0], *inputs[1], valueOf(functions, 0));
}
