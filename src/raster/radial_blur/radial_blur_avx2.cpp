#include <algorithm>
#include <array>
#include <utility>

#include "simd/avx2_blocks.h"
#include "raster/radial_blur/radial_blur.h"
#include "raster/radial_blur/radial_blur_setup.h"

#if defined(VELMOR_X86)

namespace radial_blur {
VELMOR_LEVEL_BEGIN(Avx2)

namespace {

#include "raster/radial_blur/radial_blur_four.h"

// The same passes eight pixels at a time. Each 128-bit half of a vector is
// laid out as in octantFour: the channel unpacks work per half, so the
// first vector of a step holds pixels 0, 1, 4, 5 and the second 2, 3, 6, 7,
// and the final pack puts them back in order.

// Byte shuffles spreading eight 16-bit fractions (both halves hold all
// eight) over the channel lanes of the pixels named above, 0 in the spare
// lanes; `reversed` gives pixel j the fraction 7 - j.
struct FractionSpread {
  __m256i front;
  __m256i back;
};

inline __m256i spreadMask(int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
  auto word = [](int32_t fraction, int32_t channel) {
    // Bytes 2f, 2f + 1 of the fraction into one 16-bit lane; -128 selects 0.
    return channel < 3 ? static_cast<int16_t>((2 * fraction) | ((2 * fraction + 1) << 8))
                       : static_cast<int16_t>(-32640);  // 0x8080
  };
  return _mm256_setr_epi16(word(p0, 0), word(p0, 1), word(p0, 2), word(p0, 3), word(p1, 0), word(p1, 1), word(p1, 2),
                           word(p1, 3), word(p2, 0), word(p2, 1), word(p2, 2), word(p2, 3), word(p3, 0), word(p3, 1),
                           word(p3, 2), word(p3, 3));
}

inline FractionSpread fractionSpread(bool reversed) {
  auto f = [reversed](int32_t pixel) { return reversed ? 7 - pixel : pixel; };
  return {spreadMask(f(0), f(1), f(4), f(5)), spreadMask(f(2), f(3), f(6), f(7))};
}

// octantPixel for eight pixels; fractions: the eight 16-bit F in both
// halves. As in octantFour, 65536 - F is 0 - F in 16 bits and the pack
// clamps the sums (at most 515) to 255.
[[gnu::always_inline]] inline __m256i octantEight(__m256i straight, __m256i diagonal, __m256i own, __m256i fractions,
                                                  const FractionSpread& spread) {
  const __m256i zero = _mm256_setzero_si256();
  constexpr auto g = static_cast<int16_t>(kGlowFactor);
  const __m256i glowFactor = _mm256_setr_epi16(g, g, g, 0, g, g, g, 0, g, g, g, 0, g, g, g, 0);
  const __m256i fractionFront = _mm256_shuffle_epi8(fractions, spread.front);
  const __m256i fractionBack = _mm256_shuffle_epi8(fractions, spread.back);
  const __m256i restFront = _mm256_sub_epi16(zero, fractionFront);
  const __m256i restBack = _mm256_sub_epi16(zero, fractionBack);
  const __m256i front =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(diagonal, zero), fractionFront),
                                        _mm256_mulhi_epu16(_mm256_unpacklo_epi8(straight, zero), restFront)),
                       _mm256_mulhi_epu16(_mm256_unpacklo_epi8(own, zero), glowFactor));
  const __m256i back =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(diagonal, zero), fractionBack),
                                        _mm256_mulhi_epu16(_mm256_unpackhi_epi8(straight, zero), restBack)),
                       _mm256_mulhi_epu16(_mm256_unpackhi_epi8(own, zero), glowFactor));
  return _mm256_packus_epi16(front, back);
}

inline __m256i load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// F for the minors first..first + 7 (all below major), in both halves.
inline __m256i eightFractions(const FractionTable& table, int32_t major, int32_t first) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&table.entries[major][first])));
}

// Eight pixels from `offset` pixels past `base`, lanes off the mask neither
// read nor written. The masked lanes may lie outside the frame, so the
// address is formed as an integer, not by stepping a pointer out of it.
inline uintptr_t maskedAddress(const uint32_t* base, int32_t offset) {
  return reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(static_cast<intptr_t>(offset)) * sizeof(uint32_t);
}

inline __m256i maskedLoad(const uint32_t* base, int32_t offset, __m256i mask) {
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(maskedAddress(base, offset)), mask);
}

inline void maskedStore(uint32_t* base, int32_t offset, __m256i mask, __m256i value) {
  _mm256_maskstore_epi32(reinterpret_cast<int*>(maskedAddress(base, offset)), mask, value);
}

// One block of sixteen rows by eight columns of a flat-part strip, the
// columns dx..dx + 7 from the centre; `block` is its leftmost pixel in
// memory (column dx going right, dx + 7 going left). upper and lower hold
// the strip's two halves of the column before and come back holding its
// last column.
template <int32_t kSignX>
[[gnu::always_inline]] inline void flatBlock(uint32_t* block, int32_t rowStride, const uint32_t* aboveStrip,
                                             const FractionTable& table, int32_t dx, int32_t first,
                                             const FractionSpread& spread, __m256i& upper, __m256i& lower) {
  const __m256i inwardByOne = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
  __m256i top[8];
  __m256i bottom[8];
#pragma GCC unroll 8
  for (int32_t i = 0; i < 8; ++i) {
    top[i] = load8(block + i * rowStride);
    bottom[i] = load8(block + (i + 8) * rowStride);
  }
  avx2_blocks::transpose8(top);
  avx2_blocks::transpose8(bottom);
#pragma GCC unroll 8
  for (int32_t step = 0; step < 8; ++step) {
    const int32_t k = kSignX > 0 ? step : 7 - step;
    const int32_t x = dx + step;
    // D is S one row inward: the upper half takes its first from the row
    // above the strip, the lower half from the upper half's last.
    const __m256i upperShifted = _mm256_permutevar8x32_epi32(upper, inwardByOne);
    const __m256i lowerShifted = _mm256_permutevar8x32_epi32(lower, inwardByOne);
    const __m256i above = _mm256_set1_epi32(static_cast<int32_t>(aboveStrip[kSignX * (x - 1)]));
    const __m256i upperDiagonal = _mm256_blend_epi32(upperShifted, above, 1);
    const __m256i lowerDiagonal = _mm256_blend_epi32(lowerShifted, upperShifted, 1);
    upper = octantEight(upper, upperDiagonal, top[k], eightFractions(table, x, first), spread);
    lower = octantEight(lower, lowerDiagonal, bottom[k], eightFractions(table, x, first + 8), spread);
    top[k] = upper;
    bottom[k] = lower;
  }
  avx2_blocks::transpose8(top);
  avx2_blocks::transpose8(bottom);
#pragma GCC unroll 8
  for (int32_t i = 0; i < 8; ++i) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + i * rowStride), top[i]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + (i + 8) * rowStride), bottom[i]);
  }
}

// Out of line, as it was measured.
[[gnu::noinline]] void quadrantPassAvx2(uint32_t* pixels, int32_t cx, int32_t cy, int32_t signX, int32_t signY) {
  const int32_t columnsOut = signX > 0 ? kGridWidth - 1 - cx : cx;
  const int32_t rowsOut = signY > 0 ? kGridHeight - 1 - cy : cy;
  const int32_t inwardRow = -signY * kGridWidth;
  uint32_t* centre = pixels + cy * kGridWidth + cx;
  const FractionTable& table = fractionTable();
  const FractionSpread rowSpread = fractionSpread(signX < 0);
  const FractionSpread columnSpread = fractionSpread(false);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Steep part, row after row, eight pixels, then four, then one at a time.
  for (int32_t dy = 2; dy <= rowsOut; ++dy) {
    uint32_t* row = centre + signY * dy * kGridWidth;
    const int32_t steepEnd = std::min(dy - 1, columnsOut);
    int32_t dx = 1;
    for (; dx + 7 <= steepEnd; dx += 8) {
      uint32_t* block = signX > 0 ? row + dx : row - (dx + 7);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(block),
                          octantEight(load8(block + inwardRow), load8(block + inwardRow - signX), load8(block),
                                      eightFractions(table, dy, dx), rowSpread));
    }
    if (dx <= steepEnd) {
      // The last one to seven pixels as eight lanes under a mask: lane j is
      // dx + j going right and dx + 7 - j going left.
      const int32_t count = steepEnd - dx + 1;
      const __m256i mask = signX > 0 ? _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes)
                                     : _mm256_cmpgt_epi32(lanes, _mm256_set1_epi32(7 - count));
      const int32_t offset = signX > 0 ? dx : -(dx + 7);
      const __m256i result =
          octantEight(maskedLoad(row, offset + inwardRow, mask), maskedLoad(row, offset + inwardRow - signX, mask),
                      maskedLoad(row, offset, mask), eightFractions(table, dy, dx), rowSpread);
      maskedStore(row, offset, mask, result);
    }
  }
  // Flat part, as in quadrantPassFast, in strips of sixteen rows: two
  // vectors of eight. Sixteen rows 2 KiB apart just fit the ways of a
  // first-level cache set (with the column-at-a-time loop alone, 24 rows
  // took twice as long and 8 a third longer).
  std::array<uint32_t, kGridHeight + 8> columnA{};
  std::array<uint32_t, kGridHeight + 8> columnB{};
  uint32_t* previous = columnA.data();
  uint32_t* current = columnB.data();
  const int32_t rowStride = -inwardRow;
  constexpr int32_t kStripRows = 16;
  // Columns from `first` + 16 on are flat for every row of a strip. There
  // the strip goes eight columns at a time: the 16 x 8 block is loaded row
  // by row and turned into column vectors, the columns are computed one
  // after the other in registers, and the block is turned back and stored
  // row by row. That replaces strided single-pixel reads and writes with
  // whole-row loads and stores; the other columns go one at a time through
  // the column copies.
  for (int32_t first = 1; first <= rowsOut && first < columnsOut; first += kStripRows) {
    const int32_t last = std::min(first + kStripRows - 1, rowsOut);
    previous[first - 1] = centre[signX * first + (first - 1) * rowStride];
    previous[first] = centre[signX * first + first * rowStride];
    const bool fullStrip = last - first + 1 == kStripRows;
    const int32_t blockFrom = first + kStripRows;
    int32_t dx = first + 1;
    for (;;) {
      const int32_t columnEnd = fullStrip && dx < blockFrom ? std::min(blockFrom - 1, columnsOut) : columnsOut;
      for (; dx <= columnEnd; ++dx) {
        uint32_t* column = centre + signX * dx;
        const int32_t flatEnd = std::min(dx - 1, last);
        current[first - 1] = column[(first - 1) * rowStride];
        int32_t dy = first;
        for (; dy + 7 <= flatEnd; dy += 8) {
          uint32_t* p = column + dy * rowStride;
          const __m256i own = _mm256_setr_epi32(
              static_cast<int32_t>(p[0]), static_cast<int32_t>(p[rowStride]), static_cast<int32_t>(p[2 * rowStride]),
              static_cast<int32_t>(p[3 * rowStride]), static_cast<int32_t>(p[4 * rowStride]),
              static_cast<int32_t>(p[5 * rowStride]), static_cast<int32_t>(p[6 * rowStride]),
              static_cast<int32_t>(p[7 * rowStride]));
          const __m256i result = octantEight(load8(previous + dy), load8(previous + dy - 1), own,
                                             eightFractions(table, dx, dy), columnSpread);
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(current + dy), result);
          // Taken from the register, two pixels per 64-bit half.
          const __m128i low = _mm256_castsi256_si128(result);
          const __m128i high = _mm256_extracti128_si256(result, 1);
          const auto p01 = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
          const auto p23 = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
          const auto p45 = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
          const auto p67 = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
          p[0] = static_cast<uint32_t>(p01);
          p[rowStride] = static_cast<uint32_t>(p01 >> 32);
          p[2 * rowStride] = static_cast<uint32_t>(p23);
          p[3 * rowStride] = static_cast<uint32_t>(p23 >> 32);
          p[4 * rowStride] = static_cast<uint32_t>(p45);
          p[5 * rowStride] = static_cast<uint32_t>(p45 >> 32);
          p[6 * rowStride] = static_cast<uint32_t>(p67);
          p[7 * rowStride] = static_cast<uint32_t>(p67 >> 32);
        }
        if (dy <= flatEnd) {
          // The last one to seven rows as eight lanes; the lanes past them
          // compute from the copies' spare entries and are not written.
          uint32_t* p = column + dy * rowStride;
          const int32_t count = flatEnd - dy + 1;
          alignas(32) uint32_t own[8] = {};
          for (int32_t j = 0; j < count; ++j) own[j] = p[j * rowStride];
          const __m256i result = octantEight(load8(previous + dy), load8(previous + dy - 1), load8(own),
                                             eightFractions(table, dx, dy), columnSpread);
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(current + dy), result);
          for (int32_t j = 0; j < count; ++j) p[j * rowStride] = current[dy + j];
        }
        if (dx <= last) current[dx] = column[dx * rowStride];
        std::swap(previous, current);
      }
      if (dx > columnsOut || dx + 7 > columnsOut) {
        if (dx > columnsOut) break;
        continue;  // fewer than eight columns left: one at a time
      }
      // Blocks of eight columns; upper and lower hold the strip's two
      // halves of column dx - 1.
      __m256i upper = load8(previous + first);
      __m256i lower = load8(previous + first + 8);
      const uint32_t* aboveStrip = centre + (first - 1) * rowStride;
      for (; dx + 7 <= columnsOut; dx += 8) {
        if (signX > 0) {
          flatBlock<1>(centre + first * rowStride + dx, rowStride, aboveStrip, table, dx, first, columnSpread, upper,
                       lower);
        } else {
          flatBlock<-1>(centre + first * rowStride - (dx + 7), rowStride, aboveStrip, table, dx, first, columnSpread,
                        upper, lower);
        }
      }
      // Back to the column copy for the last few columns.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(previous + first), upper);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(previous + first + 8), lower);
      previous[first - 1] = aboveStrip[signX * (dx - 1)];
      if (dx > columnsOut) break;
    }
  }
}

}  // namespace

void blurFrameAvx2(uint32_t* pixels, int32_t cx, int32_t cy) {
  rayPass(pixels, cx, cy);
  quadrantPassAvx2(pixels, cx, cy, 1, 1);
  quadrantPassAvx2(pixels, cx, cy, -1, 1);
  quadrantPassAvx2(pixels, cx, cy, 1, -1);
  quadrantPassAvx2(pixels, cx, cy, -1, -1);
}

VELMOR_LEVEL_END(Avx2)
}  // namespace radial_blur

#endif
