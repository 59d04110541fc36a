#include "simd/kernel_table.h"

#include <gtest/gtest.h>

#include <string>

#include "simd/cpu_features.h"
#include "simd/level_code.h"
#include "support/instruction_levels.h"

using cpu_features::Level;

namespace {

using Entry = const char* (*)();
using Table = simd::KernelTable<Entry>;

const char* plain() { return "plain"; }
const char* scalar() { return "scalar"; }
const char* sse2() { return "sse2"; }
const char* avx2() { return "avx2"; }
const char* avx512() { return "avx512"; }

const Table kEveryTier{plain, scalar, sse2, avx2, avx512};
const Table kPlainOnly{plain};
const Table kScalarOnTop{plain, scalar};
const Table kNoAvx512{plain, scalar, sse2, avx2};
// A null entry marks a tier the kernel does not have, and pick() has to step down past it: capped
// at baseline, this table gives "scalar".
const Table kNoSse2{plain, scalar, nullptr, avx2};
// With a gap of three tiers, a cap at AVX2 has to fall all the way to the plain entry.
const Table kPlainAndAvx512{plain, nullptr, nullptr, nullptr, avx512};

}  // namespace

TEST(KernelTable, PickTakesTheHighestTierTheInstructionLevelVariableAllows) {
  const struct {
    const char* name;
    const Table& table;
    Level cap;
    const char* expected;
  } cases[] = {
      {"every tier", kEveryTier, Level::kBaseline, "sse2"},
      {"every tier", kEveryTier, Level::kAvx2, "avx2"},
      {"every tier", kEveryTier, Level::kAvx512, "avx512"},
      {"plain only", kPlainOnly, Level::kBaseline, "plain"},
      {"plain only", kPlainOnly, Level::kAvx512, "plain"},
      {"scalar on top", kScalarOnTop, Level::kBaseline, "scalar"},
      {"scalar on top", kScalarOnTop, Level::kAvx512, "scalar"},
      {"no avx512", kNoAvx512, Level::kAvx512, "avx2"},
      {"no sse2", kNoSse2, Level::kBaseline, "scalar"},
      {"no sse2", kNoSse2, Level::kAvx2, "avx2"},
      {"plain and avx512", kPlainAndAvx512, Level::kAvx2, "plain"},
      {"plain and avx512", kPlainAndAvx512, Level::kAvx512, "avx512"},
  };
  std::string skipped;
  for (const auto& c : cases) {
    const std::string where = std::string(c.name) + " at " + cpu_features::levelName(c.cap);
    // ScopedInstructionLevel cannot raise the level above the processor's, so such a case would
    // quietly test a lower tier; it is listed instead.
    if (c.cap > cpu_features::processorLevel()) {
      skipped += (skipped.empty() ? "" : ", ") + where;
      continue;
    }
    ScopedInstructionLevel scoped(c.cap);
    EXPECT_STREQ(simd::pick(c.table)(), c.expected) << where;
  }
  // Comes after the loop, so the cases that can run are checked before the test is marked skipped.
  if (!skipped.empty()) GTEST_SKIP() << skipped << ": level not on this processor";
}

#if defined(VELMOR_X86)
// The same inline helper written for two levels: each level's copy stays in
// its own namespace, so neither caller can be handed the other's code.
VELMOR_LEVEL_BEGIN(Sse2)
inline int lanesOfInts() { return static_cast<int>(sizeof(__m128i) / sizeof(int)); }
VELMOR_LEVEL_END(Sse2)

VELMOR_LEVEL_BEGIN(Avx2)
inline int lanesOfInts() { return static_cast<int>(sizeof(__m256i) / sizeof(int)); }
// Being inside the AVX2 block, the unqualified call finds that block's helper: 32 bytes of __m256i
// over 4-byte ints gives 8.
int lanesOfIntsAvx2() { return lanesOfInts(); }
VELMOR_LEVEL_END(Avx2)

TEST(LevelCode, SameNamedHelpersOfTwoLevelsStayApart) {
  EXPECT_EQ(sse2::lanesOfInts(), 4);
  if (cpu_features::processorLevel() < Level::kAvx2) GTEST_SKIP() << "avx2 not on this processor";
  EXPECT_EQ(avx2::lanesOfIntsAvx2(), 8);
}
#endif
