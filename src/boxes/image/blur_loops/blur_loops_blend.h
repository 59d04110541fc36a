#pragma once
// The blend of the recursive blurs: per channel, s = a * wa + b * wb formed
// in 32-bit two's complement and read as unsigned (a negative weight thus
// gives a huge sum), then min(s >> 16, 255).

#include <algorithm>
#include <cstdint>

inline uint32_t blurBlend(uint32_t a, uint32_t weightA, uint32_t b, uint32_t weightB) {
  const uint32_t red = std::min((((a >> 16) & 0xFFu) * weightA + ((b >> 16) & 0xFFu) * weightB) >> 16, 255u);
  const uint32_t green = std::min((((a >> 8) & 0xFFu) * weightA + ((b >> 8) & 0xFFu) * weightB) >> 16, 255u);
  const uint32_t blue = std::min(((a & 0xFFu) * weightA + (b & 0xFFu) * weightB) >> 16, 255u);
  return (red << 16) | (green << 8) | blue;
}
