/*
 * Combines what the processor reports with a process-wide cap into the level the fast loops may
 * use. The processor's answers are worked out once and kept in function statics, while the cap
 * starts at the highest level and changes only in capFromEnvironment. level and the has functions
 * apply both; processorLevel ignores the cap.
 */
#include "simd/cpu_features.h"

#include <cstdlib>
#include <cstring>

namespace cpu_features {
namespace {

#if defined(__x86_64__) || defined(__i386__)
bool processorHasAvx2() {
  // FMA belongs to the test because code for this level is compiled with both; a processor with
  // AVX2 alone stays at baseline.
  static const bool answer = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return answer;
}

bool processorHasAvx512() {
  static const bool answer = processorHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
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

constexpr Level kLevels[] = {Level::kBaseline, Level::kAvx2, Level::kAvx512};

}  // namespace

const char* levelName(Level level) {
  switch (level) {
    case Level::kBaseline:
      return "baseline";
    case Level::kAvx2:
      return "avx2";
    case Level::kAvx512:
      return "avx512";
  }
  return "?";
}

Level processorLevel() {
  if (processorHasAvx512()) return Level::kAvx512;
  if (processorHasAvx2()) return Level::kAvx2;
  return Level::kBaseline;
}

// Levels compare in enum order, so the lower one wins: an AVX-512 processor capped at avx2 gives
// kAvx2.
Level level() { return processorLevel() < cap ? processorLevel() : cap; }

std::string capFromEnvironment() {
  // Lifts an earlier cap first, so the early return and the error return both leave the level
  // uncapped.
  cap = Level::kAvx512;
  const char* value = std::getenv(kLevelVariable);
  if (value == nullptr || value[0] == '\0') return "";
  for (const Level candidate : kLevels) {
    if (std::strcmp(value, levelName(candidate)) == 0) {
      cap = candidate;
      return "";
    }
  }
  return std::string(kLevelVariable) + "=" + value + " is not an instruction level; use baseline, avx2 or avx512";
}

bool hasAvx2() { return cap >= Level::kAvx2 && processorHasAvx2(); }

bool hasAvx512() { return cap >= Level::kAvx512 && processorHasAvx512(); }

bool hasFma() { return cap >= Level::kAvx2 && processorHasFma(); }

}  // namespace cpu_features
