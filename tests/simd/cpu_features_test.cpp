/*
 * Pins down how a cap set through the level variable and the processor's own level combine into
 * the level in force. The first test sets valid caps through ScopedInstructionLevel and compares
 * level() and the has... queries with the lower of the two. The second writes values with setenv
 * and reads them with capFromEnvironment(), whose returned text is the error, empty when there is
 * none.
 */
#include "simd/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/instruction_levels.h"

using cpu_features::Level;

TEST(CpuFeatures, InstructionLevelVariableCapsWhatTheProcessorHas) {
  const Level processor = cpu_features::processorLevel();
  for (const Level cap : {Level::kBaseline, Level::kAvx2, Level::kAvx512}) {
    ScopedInstructionLevel scoped(cap);
    const Level expected = cap < processor ? cap : processor;
    EXPECT_EQ(cpu_features::level(), expected) << cpu_features::levelName(cap);
    EXPECT_EQ(cpu_features::hasAvx2(), expected >= Level::kAvx2) << cpu_features::levelName(cap);
    EXPECT_EQ(cpu_features::hasAvx512(), expected >= Level::kAvx512) << cpu_features::levelName(cap);
    if (expected == Level::kBaseline) {
      EXPECT_FALSE(cpu_features::hasFma());
    }
  }
}

TEST(CpuFeatures, UnknownInstructionLevelIsNamedWithTheAcceptedOnesAndLeavesNoCap) {
  // Held for its destructor: the raw setenv calls below overwrite the variable, and leaving the
  // scope restores the earlier value and cap.
  ScopedInstructionLevel restore(Level::kBaseline);
  for (const char* value : {"sse2", "Baseline", "avx-512", "native", " avx2"}) {
    setenv(cpu_features::kLevelVariable, value, 1);
    const std::string error = cpu_features::capFromEnvironment();
    EXPECT_NE(error.find(std::string("VELMOR_ISA=") + value), std::string::npos) << error;
    EXPECT_NE(error.find("baseline, avx2 or avx512"), std::string::npos) << error;
    EXPECT_EQ(cpu_features::level(), cpu_features::processorLevel()) << value;
  }
  for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    if (value != nullptr) {
      setenv(cpu_features::kLevelVariable, value, 1);
    } else {
      unsetenv(cpu_features::kLevelVariable);
    }
    EXPECT_EQ(cpu_features::capFromEnvironment(), "");
    EXPECT_EQ(cpu_features::level(), cpu_features::processorLevel());
  }
}
