/*
 * Packs, unpacks and combines colour channels held in one 32-bit word, without branching out to
 * other code or keeping state. The saturating operations work on the fields in place and drop the
 * spare top byte of their inputs.
 */
#pragma once
// Pixel words are 0x00RRGGBB; channel arithmetic works on masked fields and
// saturates at 0 and 255.

#include <cstdint>

constexpr uint32_t kRedMask = 0x00FF0000u;
constexpr uint32_t kGreenMask = 0x0000FF00u;
constexpr uint32_t kBlueMask = 0x000000FFu;

// Nothing is masked here, so each argument must be 0..255: a green of 256 would set the lowest red
// bit.
inline uint32_t makePixel(uint32_t red, uint32_t green, uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}
inline uint32_t redOf(uint32_t pixel) { return (pixel >> 16) & 0xFFu; }
inline uint32_t greenOf(uint32_t pixel) { return (pixel >> 8) & 0xFFu; }
inline uint32_t blueOf(uint32_t pixel) { return pixel & 0xFFu; }

inline int32_t clampChannel(int32_t value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// Per-channel saturating add and subtract of two pixel words.
inline uint32_t addPixelsSaturated(uint32_t a, uint32_t b) {
  // Each field is summed apart, so a carry shows as a value above its mask: green 0xC000 + 0x8000
  // = 0x14000 becomes 0xFF00 and never reaches red.
  uint32_t red = (a & kRedMask) + (b & kRedMask);
  uint32_t green = (a & kGreenMask) + (b & kGreenMask);
  uint32_t blue = (a & kBlueMask) + (b & kBlueMask);
  if (red > kRedMask) red = kRedMask;
  if (green > kGreenMask) green = kGreenMask;
  if (blue > kBlueMask) blue = kBlueMask;
  return red | green | blue;
}
inline uint32_t subPixelsSaturated(uint32_t a, uint32_t b) {
  // Compares before subtracting, because an unsigned difference below zero would wrap to a huge
  // value.
  const uint32_t red = (a & kRedMask) > (b & kRedMask) ? (a & kRedMask) - (b & kRedMask) : 0;
  const uint32_t green = (a & kGreenMask) > (b & kGreenMask) ? (a & kGreenMask) - (b & kGreenMask) : 0;
  const uint32_t blue = (a & kBlueMask) > (b & kBlueMask) ? (a & kBlueMask) - (b & kBlueMask) : 0;
  return red | green | blue;
}
