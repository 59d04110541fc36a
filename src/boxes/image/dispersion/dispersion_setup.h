#pragma once
// What the faster dispersion tiers share, compiled for no particular
// level: where the pulls need no clamp, and the scalar row pieces that
// finish what a vector loop leaves.

#include <algorithm>
#include <cstdint>

namespace dispersion {

// Every pull is at most this far: the largest d any map value gives.
inline uint32_t longestPull(uint32_t pull) {
  if (pull <= UINT32_MAX / 255u) return (255u * pull) >> 11;
  return UINT32_MAX >> 11;  // the product may wrap: any 21-bit d
}

struct PullBounds {
  // Columns before this one cannot be pulled past the last column, nor
  // rows before firstClampedRow past the last row; there the pull is a
  // plain offset of d rows and d columns.
  int64_t firstClampedColumn;
  int64_t firstClampedRow;
  // The offset of one step down and right.
  int64_t diagonal;
  // With the pull and width + 1 below 32768 both products of the vector
  // loops fit the signed 16 x 16 -> 32-bit multiply-add (the map value and
  // d sit in the low half of their lane, 0 above).
  bool fitsMultiplyAdd;
};

inline PullBounds pullBounds(int32_t width, int32_t height, uint32_t pull) {
  const int64_t reach = longestPull(pull);
  const int64_t diagonal = static_cast<int64_t>(width) + 1;
  return {std::clamp<int64_t>(width - reach, 0, width), std::clamp<int64_t>(height - reach, 0, height), diagonal,
          pull < 32768u && diagonal < 32768};
}

// Unclamped pulls of columns x .. end - 1 of one row; sourceRow is the
// source pixel at the row's own position.
inline void pullRowScalar(uint32_t* targetRow, const uint32_t* mapRow, const uint32_t* sourceRow, int32_t x,
                          int32_t end, uint32_t pull, int64_t diagonal) {
  for (; x < end; ++x) {
    const uint32_t d = ((mapRow[x] & 0xFFu) * pull) >> 11;
    targetRow[x] = sourceRow[x + d * diagonal];
  }
}

// Clamped pulls of columns x .. width - 1 of row y.
inline void pullClampedRowScalar(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t y, int32_t x,
                                 int32_t width, int32_t height, uint32_t pull) {
  const int64_t rowStart = static_cast<int64_t>(y) * width;
  const auto lastColumn = static_cast<uint32_t>(width - 1);
  const auto lastRow = static_cast<uint32_t>(height - 1);
  for (; x < width; ++x) {
    const uint32_t d = ((map[rowStart + x] & 0xFFu) * pull) >> 11;
    const uint32_t sx = std::min(static_cast<uint32_t>(x) + d, lastColumn);
    const uint32_t sy = std::min(static_cast<uint32_t>(y) + d, lastRow);
    target[rowStart + x] = source[static_cast<int64_t>(sy) * width + sx];
  }
}

}  // namespace dispersion
