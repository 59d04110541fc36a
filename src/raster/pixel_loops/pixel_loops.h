#pragma once
// Whole-array pixel operations, each a small kernel: a plain loop that
// states the arithmetic (pixel_loops_plain.cpp) and an SSE2 loop that the
// tests hold to the same pixels. The SSE2 loops take the same saturating
// byte and 16-bit high-half arithmetic the plain channel formulas state.

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace pixel_loops {

// Every channel becomes min((v * factor) >> 8, 255); the spare byte becomes 0.
void fade(uint32_t* pixels, int64_t count, int32_t factor);

// word := 0xFFFFFF - word
void invert(uint32_t* pixels, int64_t count);

// Every channel minus / plus the level (0..255), saturated; spare byte 0.
void subLevel(uint32_t* pixels, int64_t count, int32_t level);
void addLevel(uint32_t* pixels, int64_t count, int32_t level);

// fade, subLevel and addLevel: pixels, count and one argument.
using ArgumentEntry = void (*)(uint32_t* pixels, int64_t count, int32_t argument);
using InvertEntry = void (*)(uint32_t* pixels, int64_t count);

void fadePlain(uint32_t* pixels, int64_t count, int32_t factor);
void invertPlain(uint32_t* pixels, int64_t count);
void subLevelPlain(uint32_t* pixels, int64_t count, int32_t level);
void addLevelPlain(uint32_t* pixels, int64_t count, int32_t level);
#if defined(VELMOR_X86)
namespace sse2 {
void fadeSse2(uint32_t* pixels, int64_t count, int32_t factor);
void invertSse2(uint32_t* pixels, int64_t count);
void subLevelSse2(uint32_t* pixels, int64_t count, int32_t level);
void addLevelSse2(uint32_t* pixels, int64_t count, int32_t level);
}  // namespace sse2
#endif

const simd::KernelTable<ArgumentEntry>& fadeTable();
const simd::KernelTable<InvertEntry>& invertTable();
const simd::KernelTable<ArgumentEntry>& subLevelTable();
const simd::KernelTable<ArgumentEntry>& addLevelTable();

}  // namespace pixel_loops
