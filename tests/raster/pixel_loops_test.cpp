/*
 * Compares the vector versions of the fade, subtract, add and invert loops with their plain
 * versions. Each loop has a table holding the plain entry and the entries per tier; forEveryTier
 * hands over the entries one at a time, and the result must equal the plain one in all 32 bits.
 */
#include "raster/pixel_loops/pixel_loops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

TEST(PixelLoops, EveryTierDrawsWhatThePlainLoopsDraw) {
  // 37 pixels: whole vectors plus a remainder; spare bytes set on purpose.
  std::vector<uint32_t> input(37);
  TestRandom random(99u);
  for (uint32_t& p : input) p = random.next();
  struct Case {
    const char* name;
    const simd::KernelTable<pixel_loops::ArgumentEntry>& table;
    int32_t argument;
  };
  // The arguments include both ends of the byte range, and for fade also 256 and 300, beyond it.
  const Case cases[] = {
      {"fade 0", pixel_loops::fadeTable(), 0},        {"fade 127", pixel_loops::fadeTable(), 127},
      {"fade 255", pixel_loops::fadeTable(), 255},    {"fade 256", pixel_loops::fadeTable(), 256},
      {"fade 300", pixel_loops::fadeTable(), 300},    {"sub 0", pixel_loops::subLevelTable(), 0},
      {"sub 77", pixel_loops::subLevelTable(), 77},   {"sub 255", pixel_loops::subLevelTable(), 255},
      {"add 0", pixel_loops::addLevelTable(), 0},     {"add 77", pixel_loops::addLevelTable(), 77},
      {"add 255", pixel_loops::addLevelTable(), 255},
  };
  TierSkips skipped;
  for (const Case& c : cases) {
    skipped = forEveryTier(c.table, [&](auto entry, const char* tier) {
      // The loops work in place, so each version needs its own copy of the input.
      std::vector<uint32_t> plain = input;
      std::vector<uint32_t> fast = input;
      c.table.plain(plain.data(), 37, c.argument);
      entry(fast.data(), 37, c.argument);
      EXPECT_EQ(plain, fast) << c.name << " " << tier;
    });
  }
  skipped = forEveryTier(pixel_loops::invertTable(), [&](auto entry, const char* tier) {
    std::vector<uint32_t> plain = input;
    std::vector<uint32_t> fast = input;
    pixel_loops::invertPlain(plain.data(), 37);
    entry(fast.data(), 37);
    EXPECT_EQ(plain, fast) << "invert " << tier;
  });
  // Reported only after the comparisons, so the tiers that could run have been checked by then.
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}
