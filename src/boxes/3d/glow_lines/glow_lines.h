#pragma once
// Soft additive grey lines on the 512 x 256 frame: each step along a line's
// major axis lights the pixels across it with a tent-shaped weight of
// radius two pixels (peak half a pixel beyond the line), added to the
// pixel's blue channel with a cap at 255 and written back as a grey.
//   frame   512 x 256 pixels, row stride 512;
//   lines   `count` lines, drawn one after the other.
// Pixels outside the frame are not written; a step whose five pixels
// across the line would not all lie inside is skipped whole.
//
// Tiers: Plain (glow_lines_plain.cpp, the reference: every step lights its
// five pixels, each only where its weight is above 0), Scalar (the same
// sums without a branch per pixel: a weight of 0 or less writes the pixel
// back unchanged, and the first of the five pixels, whose weight is never
// above 0, is left out), Avx512 (mostly horizontal lines sixteen steps at a
// time, row by row; see glow_lines_avx512.cpp). All walk the same positions
// from the same setup and add the same weights.

#include <cstdint>

#include "simd/kernel_table.h"

namespace glow_lines {

constexpr int32_t kFrameWidth = 512;
constexpr int32_t kFrameHeight = 256;

struct GlowLine {
  float x0, y0, x1, y1;  // frame pixels
  int32_t intensity;     // 0 or less draws nothing; above 255 draws as 255
};

void drawGlowLines(uint32_t* frame, const GlowLine* lines, int32_t count);

using DrawGlowLinesEntry = void (*)(uint32_t* frame, const GlowLine* lines, int32_t count);
void drawGlowLinesPlain(uint32_t* frame, const GlowLine* lines, int32_t count);
void drawGlowLinesScalar(uint32_t* frame, const GlowLine* lines, int32_t count);
namespace avx512 {
void drawGlowLinesAvx512(uint32_t* frame, const GlowLine* lines, int32_t count);
}
const simd::KernelTable<DrawGlowLinesEntry>& drawGlowLinesTable();

}  // namespace glow_lines
