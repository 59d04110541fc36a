#pragma once
// Which wider instruction sets the fast loops may use. The default build
// targets plain x86-64 (SSE2); loops compiled for AVX2 or AVX-512 with a
// target attribute run only when the processor reports it. Tests can cap
// the level to check that every lower path draws the same pixels.

namespace cpu_features {

// The instruction sets a fast loop may be written for, lowest first.
enum class Level { kBaseline, kAvx2, kAvx512 };

bool hasAvx2();

// AVX-512 F, BW, DQ and VL together (what the 512-bit loops are compiled
// for); false whenever the level is capped below it.
bool hasAvx512();

// Fused multiply-add (FMA3); false whenever the baseline is forced.
bool hasFma();

// Caps what the has*() functions report at `level`; kAvx512 gives the
// processor's own answers again.
void limitTo(Level level);

// limitTo(kBaseline) (true) or limitTo(kAvx512) (false).
void forceBaseline(bool baseline);

}  // namespace cpu_features
