#pragma once
// What every tier of the radial blur shares, compiled for no particular
// level: the grid, the per-pixel arithmetic (which the vector tiers use for
// the pixels left over) and the table of crossing fractions.

#include <array>
#include <cstdint>

namespace radial_blur {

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
inline constexpr std::array<uint64_t, kGridWidth> kReciprocals = makeReciprocals();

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

// F for every minor side (0..255) and major side (0..511) the quadrants
// use, built on first use (VLM_Surface::prepareRadialBlur, at load time):
// the octant loops then read four fractions in one load instead of forming
// them pixel by pixel.
struct FractionTable {
  uint16_t entries[kGridWidth][kGridHeight];
};

const FractionTable& fractionTable();

// The eight rays through the centre, in their reference order; every tier
// draws them first.
void rayPass(uint32_t* pixels, int32_t cx, int32_t cy);

}  // namespace radial_blur
