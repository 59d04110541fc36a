#pragma once
// Which wider instruction sets the fast loops may use. The default build
// targets plain x86-64 (SSE2); code compiled for AVX2 or AVX-512 (see
// simd/level_code.h) runs only when the processor reports it and the level
// is not capped below it. This file itself is compiled for the baseline. The one way to cap it from outside is the
// environment variable VELMOR_ISA, read by every program at start-up, so
// that any machine can draw what a lesser one draws.

#include <string>

namespace cpu_features {

// The instruction sets a fast loop may be written for, lowest first.
enum class Level { kBaseline, kAvx2, kAvx512 };

constexpr const char* kLevelVariable = "VELMOR_ISA";

// The names VELMOR_ISA accepts: "baseline", "avx2", "avx512".
const char* levelName(Level level);

// The highest level this processor has.
Level processorLevel();

// The level in effect: the processor's, capped by VELMOR_ISA.
Level level();

// Reads VELMOR_ISA (unset or empty: no cap) and caps the level at it.
// Every program calls this once at start-up. For any other value it
// returns the message to show, naming the accepted values, and leaves the
// level uncapped; otherwise it returns "".
std::string capFromEnvironment();

// AVX2 together with FMA3 (the AVX2 level's code may use both).
bool hasAvx2();

// AVX-512 F, BW, DQ and VL together, on top of the AVX2 level (what the
// 512-bit loops are compiled for).
bool hasAvx512();

// Fused multiply-add (FMA3); reported only from the AVX2 level on.
bool hasFma();

}  // namespace cpu_features
