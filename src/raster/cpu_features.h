#pragma once
// Which wider instruction sets the fast loops may use. The default build
// targets plain x86-64 (SSE2); loops compiled for AVX2 with a target
// attribute run only when the processor reports it. Tests can force the
// baseline path to check it draws the same pixels.

namespace cpu_features {

bool hasAvx2();

// Fused multiply-add (FMA3); false whenever the baseline is forced.
bool hasFma();

// Makes hasAvx2() and hasFma() report false (true) or the processor's answer (false).
void forceBaseline(bool baseline);

}  // namespace cpu_features
