#pragma once
// Whole-array pixel operations. Each has a plain loop, which states the
// arithmetic, and a fast version (SSE2 where the processor has it) that a
// test holds to the same pixels.

#include <cstdint>

namespace pixel_loops {

// Every channel becomes min((v * factor) >> 8, 255); the spare byte becomes 0.
void fadePlain(uint32_t* pixels, int64_t count, int32_t factor);
void fade(uint32_t* pixels, int64_t count, int32_t factor);

// word := 0xFFFFFF - word
void invertPlain(uint32_t* pixels, int64_t count);
void invert(uint32_t* pixels, int64_t count);

// Every channel minus / plus the level (0..255), saturated; spare byte 0.
void subLevelPlain(uint32_t* pixels, int64_t count, int32_t level);
void subLevel(uint32_t* pixels, int64_t count, int32_t level);
void addLevelPlain(uint32_t* pixels, int64_t count, int32_t level);
void addLevel(uint32_t* pixels, int64_t count, int32_t level);

}  // namespace pixel_loops
