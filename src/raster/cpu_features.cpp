/*
 * Reports an instruction set as usable only when the processor has it and the current cap admits
 * it. The processor is asked once and the answer kept, while the cap is compared on each call, so
 * changing it takes effect at the next query.
 */
#include "raster/cpu_features.h"

namespace cpu_features {
namespace {

#if defined(__x86_64__) || defined(__i386__)
bool processorHasAvx2() {
  static const bool answer = __builtin_cpu_supports("avx2");
  return answer;
}

bool processorHasAvx512() {
  static const bool answer = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  return answer;
}

bool processorHasFma() {
  static const bool answer = __builtin_cpu_supports("fma");
  return answer;
}
#else
bool processorHasAvx2() { return false; }
bool processorHasAvx512() { return false; }
bool processorHasFma() { return false; }
#endif

Level cap = Level::kAvx512;

}  // namespace

bool hasAvx2() { return cap >= Level::kAvx2 && processorHasAvx2(); }

bool hasAvx512() { return cap >= Level::kAvx512 && processorHasAvx512(); }

// FMA has no level of its own: it goes with AVX2, so capping at kAvx2 keeps it.
bool hasFma() { return cap >= Level::kAvx2 && processorHasFma(); }

void limitTo(Level level) { cap = level; }

void forceBaseline(bool baseline) { limitTo(baseline ? Level::kBaseline : Level::kAvx512); }

}  // namespace cpu_features
