#pragma once
// One row of a stretched blit with the weighted "add" rule: destination
// pixel x (0 .. count - 1) takes the source pixel at column
// (u + x * step) >> 16 (16.16, 32-bit wrap-around); a source pixel of 0 is
// transparent, any other has each channel scaled to (channel * weight) >> 8
// and added to the destination's with a cap at 255 (the spare byte of the
// result is 0).
//   source   the source row; every column the span reads lies inside it
//            (the caller has checked the first and the last);
//   weight   0 .. 255.
//
// Tiers: Plain (weighted_add_span_plain.cpp, pixel by pixel), Avx2 and
// Avx512 (eight and sixteen pixels at once: the columns in lanes, the
// source pixels gathered, the channels scaled in 16-bit lanes, which hold
// the product of two bytes, and added with unsigned saturation; a
// transparent or past-the-end lane is not stored). Each pixel's arithmetic
// is the plain one, so they give the same pixels.

#include <cstdint>

#include "simd/kernel_table.h"

namespace weighted_add_span {

void addWeightedSpan(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                     uint32_t weight);

using AddWeightedSpanEntry = void (*)(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination,
                                      int32_t count, uint32_t weight);
void addWeightedSpanPlain(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                          uint32_t weight);
namespace avx2 {
void addWeightedSpanAvx2(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                         uint32_t weight);
}
namespace avx512 {
void addWeightedSpanAvx512(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                           uint32_t weight);
}
const simd::KernelTable<AddWeightedSpanEntry>& addWeightedSpanTable();
// The tier addWeightedSpan runs, for a caller that draws many short spans
// in a row (a blit's rows): one look-up per blit instead of one per row.
AddWeightedSpanEntry addWeightedSpanTier();

}  // namespace weighted_add_span
