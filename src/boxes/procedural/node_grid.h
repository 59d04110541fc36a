#pragma once
// A coarse grid of texture coordinates and brightness, one node every 8
// pixels of the 512 x 256 output, and the block renderer that fills every
// 8 x 8 block by bilinear interpolation of its four corner nodes
// (node_blocks/node_blocks.h). The grid boxes cast one ray per node
// (2145) instead of one per pixel.

#include <array>
#include <cstdint>

#include "math/fixed_point.h"
#include "raster/pixel.h"

struct NodeGrid {
  // Column 64 and row 32 lie one pixel beyond the right and bottom edges:
  // they only end the interpolation of the last block column and row.
  static constexpr int32_t kColumns = 65;
  static constexpr int32_t kRows = 33;
  static constexpr int32_t kNodes = kColumns * kRows;
  // Node (col, row) stands for output pixel (8 col, 8 row); planes are
  // stored column after column.
  static constexpr int32_t index(int32_t col, int32_t row) { return col * kRows + row; }

  // Texture column and row, 16.16 with wrap-around: only the integer part
  // modulo 256 selects a texel, and differences between nodes wrap too.
  std::array<Fixed16, kNodes> u{};
  std::array<Fixed16, kNodes> v{};
  // 24.8, signed: the integer part is added to every channel.
  std::array<Fixed8, kNodes> brightness{};

  void set(int32_t col, int32_t row, Fixed16 nodeU, Fixed16 nodeV, Fixed8 nodeBrightness) {
    const int32_t at = index(col, row);
    u[at] = nodeU;
    v[at] = nodeV;
    brightness[at] = nodeBrightness;
  }
};

// The three values of one node, as a ray cast produces them.
struct NodeValue {
  Fixed16 u = 0;
  Fixed16 v = 0;
  Fixed8 brightness = 0;
};

// The low 32 bits of a truncation toward zero through a 64-bit integer, as
// the x86 conversion gives them: NaN and values outside the 64-bit range
// become the "integer indefinite" 0x8000000000000000, whose low word is 0.
inline int32_t lowWordOfTruncation(double value) {
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

// Shading rules: each turns the interpolated U, V and brightness of one
// pixel into its colour.

// Brightness darkens or lightens; red is taken from the whole word shifted
// by 16, which is the red channel for every 0x00RRGGBB texel.
struct SignedShading {
  static constexpr int32_t kMinTexels = 256 * 256;
  static constexpr bool kWideTexture = false;
  static constexpr bool kSignedLift = true;
  static uint32_t shade(const uint32_t* texture, Fixed16 u, Fixed16 v, Fixed8 brightness) {
    const uint32_t w = texture[(fixed16ToInt(v) & 255) * 256 + (fixed16ToInt(u) & 255)];
    const int32_t lift = arithmeticShiftRight(brightness, kFixed8Shift);
    const int32_t red = clampChannel(static_cast<int32_t>(w >> 16) + lift);
    const int32_t green = clampChannel(static_cast<int32_t>(greenOf(w)) + lift);
    const int32_t blue = clampChannel(static_cast<int32_t>(blueOf(w)) + lift);
    return makePixel(static_cast<uint32_t>(red), static_cast<uint32_t>(green), static_cast<uint32_t>(blue));
  }
};

// Brightness only lightens. The boxes that use it produce lifts of 0..255;
// a lift outside that range (amplitudes outside 0..1) is clamped at 0 too,
// so a channel never spills into its neighbour.
inline uint32_t liftPixel(uint32_t w, Fixed8 brightness) {
  const int32_t lift = arithmeticShiftRight(brightness, kFixed8Shift);
  const int32_t red = clampChannel(static_cast<int32_t>(redOf(w)) + lift);
  const int32_t green = clampChannel(static_cast<int32_t>(greenOf(w)) + lift);
  const int32_t blue = clampChannel(static_cast<int32_t>(blueOf(w)) + lift);
  return makePixel(static_cast<uint32_t>(red), static_cast<uint32_t>(green), static_cast<uint32_t>(blue));
}

struct SaturatingShading {
  static constexpr int32_t kMinTexels = 256 * 256;
  static constexpr bool kWideTexture = false;
  static constexpr bool kSignedLift = false;
  static uint32_t shade(const uint32_t* texture, Fixed16 u, Fixed16 v, Fixed8 brightness) {
    return liftPixel(texture[(fixed16ToInt(v) & 255) * 256 + (fixed16ToInt(u) & 255)], brightness);
  }
};

// A 512 x 256 picture: U carries one more fractional bit of column.
struct WideTextureShading {
  static constexpr int32_t kMinTexels = 512 * 256;
  static constexpr bool kWideTexture = true;
  static constexpr bool kSignedLift = false;
  static uint32_t shade(const uint32_t* texture, Fixed16 u, Fixed16 v, Fixed8 brightness) {
    return liftPixel(texture[(fixed16ToInt(v) & 255) * 512 + (arithmeticShiftRight(u, 15) & 511)], brightness);
  }
};
