#pragma once
// Runs a check once on each instruction-set level the fast loops may take
// (AVX-512, AVX2, baseline) that this processor has, each chosen the one
// way a level is chosen from outside: VELMOR_ISA, read again. Levels above
// the one VELMOR_ISA chose for the whole test run are left out.

#include <cstdlib>
#include <optional>
#include <string>

#include "simd/cpu_features.h"

// Sets VELMOR_ISA to `level` (also for the programs the test starts) and
// caps the level at it; puts the variable and the cap back at the end of
// the scope.
class ScopedInstructionLevel {
 public:
  explicit ScopedInstructionLevel(cpu_features::Level level) {
    if (const char* value = std::getenv(cpu_features::kLevelVariable)) saved_ = value;
    setenv(cpu_features::kLevelVariable, cpu_features::levelName(level), 1);
    cpu_features::capFromEnvironment();
  }
  ~ScopedInstructionLevel() {
    if (saved_) {
      setenv(cpu_features::kLevelVariable, saved_->c_str(), 1);
    } else {
      unsetenv(cpu_features::kLevelVariable);
    }
    cpu_features::capFromEnvironment();
  }
  ScopedInstructionLevel(const ScopedInstructionLevel&) = delete;
  ScopedInstructionLevel& operator=(const ScopedInstructionLevel&) = delete;

 private:
  std::optional<std::string> saved_;
};

// check(const char* levelName) is called once per level, highest first.
template <class Check>
void onEveryLevel(Check check) {
  const cpu_features::Level highest = cpu_features::level();
  for (const auto level : {cpu_features::Level::kAvx512, cpu_features::Level::kAvx2, cpu_features::Level::kBaseline}) {
    if (level > highest) continue;
    ScopedInstructionLevel scoped(level);
    check(cpu_features::levelName(level));
  }
}
