#pragma once
// What the voxel twist's plain frame and every tier of its rows share,
// compiled for no particular level.

#include <algorithm>
#include <cstdint>

#include "boxes/procedural/twist_spans/twist_spans.h"
#include "math/fixed_point.h"

namespace twist_spans {

// The light of a sample at column x of row i with normal n, for the light
// direction (c1, c2) of its angle.
inline int32_t sampleLight(const float* n, double c1, double c2, int32_t x, int32_t i) {
  const int32_t nA = truncateToInt32(-400.0 * (c1 * n[0] - c2 * n[2]));
  const int32_t nB = truncateToInt32(400.0 * (c1 * n[2] + c2 * n[0]));
  const int32_t nC = truncateToInt32(-400.0 * n[1]);
  const int32_t raw = wrapSub(wrapSub(wrapMul(-160, nB), wrapMul(nA, x - 256)), wrapMul(nC, i - 128));
  const int32_t quarter = arithmeticShiftRight(raw, 8);
  return quarter < 0 ? wrapNeg(quarter) : 0;
}

// Texel w under the 8.8 light lf. A light of 256 shows the texel unchanged;
// products wrap like the 32-bit multiply they stand for.
inline uint32_t litTexel(uint32_t w, int32_t lf) {
  const uint32_t scale = static_cast<uint32_t>(lf);
  const uint32_t red = std::min(255u, ((w >> 16) * scale) >> 16);
  const uint32_t green = std::min(255u, (((w >> 8) & 255u) * scale) >> 16);
  const uint32_t blue = std::min(255u, ((w & 255u) * scale) >> 16);
  return (red << 16) | (green << 8) | blue;
}

// The span from column leftX (8.8 texture column and light leftU, leftL)
// up to column rightX, excluded, in row `line`: each pixel the lit texel of
// its texture column, both stepped by the truncated quotient of their
// difference over the width. The plain loop of the box and of the kernel.
inline void drawSpanPlain(uint32_t* line, const uint32_t* texture, int32_t rowBase, int32_t leftX, int32_t leftU,
                          int32_t leftL, int32_t rightX, int32_t rightU, int32_t rightL) {
  const int32_t n = rightX - leftX;
  // 8.8 fixed point; the steps truncate toward zero.
  int32_t uf = wrapShiftLeft(leftU, 8);
  int32_t lf = wrapShiftLeft(leftL, 8);
  const int32_t du = wrapShiftLeft(wrapSub(rightU, leftU), 8) / n;
  const int32_t dl = wrapShiftLeft(wrapSub(rightL, leftL), 8) / n;
  for (int32_t column = leftX; column < rightX; ++column) {
    line[column] = litTexel(texture[((arithmeticShiftRight(uf, 8) & 255) + rowBase) & 0xFFFF], lf);
    uf = wrapAdd(uf, du);
    lf = wrapAdd(lf, dl);
  }
}

// numerator / n truncated toward zero for n = 1 .. 511 (a span's width),
// through one double division, which the vector tiers do four at a time.
// Exact: in double precision the quotient is rounded once, by less than
// 2^31 * 2^-53 = 2^-22, while a quotient that is not an integer lies at
// least 1 / n >= 1 / 511 from the nearest one: the rounding can never reach
// or cross an integer, so truncating it gives the exact truncated quotient
// (and an integer quotient is exact already).
inline int32_t quotientThroughDouble(int32_t numerator, int32_t n) {
  return truncateToInt32(static_cast<double>(numerator) / n);
}

// The row a frame is drawing, with its samples once placed.
struct TwistRow {
  int32_t i;
  double g;
  int32_t rowBase;
  alignas(32) int32_t x[kMaxSamples];
  alignas(32) int32_t light[kMaxSamples];
  // Span k (joining samples k - 1 and k): its 8.8 texture column and light
  // at column c are origin + c * step, wrapped, where the plain loop steps
  // from its left sample.
  alignas(32) int32_t originU[kMaxSamples];
  alignas(32) int32_t stepU[kMaxSamples];
  alignas(32) int32_t originL[kMaxSamples];
  alignas(32) int32_t stepL[kMaxSamples];
  // Per column, the 8.8 texture column and light of the span that shows
  // there (eight spare columns let the last pixels be shaded eight at a
  // time).
  alignas(32) int32_t u[512 + 8];
  alignas(32) int32_t l[512 + 8];
};

}  // namespace twist_spans
