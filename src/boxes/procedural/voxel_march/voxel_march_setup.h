#pragma once
// What the voxel march's tiers share, compiled for no particular level.

#include <cstdint>

namespace voxel_march {

constexpr int32_t kMarchSteps = 64;
constexpr int32_t kVoxelMask = 63;
// Red and blue share one sum: 64 samples of at most 255 stay below 2^16,
// so blue never carries into red.
constexpr uint32_t kRedBlueMask = 0x00FF00FFu;

// The average of 64 samples from the sum of the red and blue fields and
// the sum of whole words (whose difference is the green fields' sum, plus
// multiples of 2^24 from any spare bytes, which the last mask drops).
inline uint32_t averageColour(uint32_t sumRedBlue, uint32_t sumAll) {
  const uint32_t sumGreen = sumAll - sumRedBlue;
  const uint32_t red = (sumRedBlue >> 16) >> 6;
  const uint32_t green = ((sumGreen >> 8) >> 6) & 0xFFu;
  const uint32_t blue = (sumRedBlue & 0xFFFFu) >> 6;
  return (red << 16) | (green << 8) | blue;
}

}  // namespace voxel_march
