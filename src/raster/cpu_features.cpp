#include "raster/cpu_features.h"

namespace cpu_features {
namespace {

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool answer = __builtin_cpu_supports("avx2");
  return answer;
#else
  return false;
#endif
}

bool processorHasFma() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool answer = __builtin_cpu_supports("fma");
  return answer;
#else
  return false;
#endif
}

bool baselineForced = false;

}  // namespace

bool hasAvx2() { return !baselineForced && processorHasAvx2(); }

bool hasFma() { return !baselineForced && processorHasFma(); }

void forceBaseline(bool baseline) { baselineForced = baseline; }

}  // namespace cpu_features
