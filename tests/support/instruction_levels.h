#pragma once
// Runs a check once on each instruction-set level the fast loops may take
// (AVX-512, AVX2, baseline), capping what cpu_features reports, and lifts
// the cap afterwards. On a processor without a level the check simply runs
// the next lower path again.

#include "raster/cpu_features.h"

inline const char* levelName(cpu_features::Level level) {
  switch (level) {
    case cpu_features::Level::kBaseline:
      return "baseline";
    case cpu_features::Level::kAvx2:
      return "AVX2";
    case cpu_features::Level::kAvx512:
      return "AVX-512";
  }
  return "?";
}

// check(const char* levelName) is called once per level.
template <class Check>
void onEveryLevel(Check check) {
  for (const auto level : {cpu_features::Level::kAvx512, cpu_features::Level::kAvx2, cpu_features::Level::kBaseline}) {
    cpu_features::limitTo(level);
    check(levelName(level));
  }
  cpu_features::limitTo(cpu_features::Level::kAvx512);
}
