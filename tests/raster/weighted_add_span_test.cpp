/*
 * Compares every available tier of the weighted span addition with the plain version, pixel by
 * pixel, over several spans and weights. The plain version runs first and sets the expected row;
 * each tier then starts from the same untouched destination. Tiers that can't run are gathered and
 * reported as a skip at the end.
 */
#include "raster/weighted_add_span/weighted_add_span.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

constexpr int32_t kSourceWidth = 64;
// Longer than the longest span of 77, so writes past the end of a span show up too.
constexpr int32_t kRowLength = 80;

struct Span {
  const char* name;
  int32_t firstColumn;  // of the source, in 16.16 below
  // 65536 moves one source pixel per drawn pixel; 98304 moves one and a half.
  int32_t step;
  int32_t count;
};

}  // namespace

TEST(WeightedAddSpan, EveryTierAddsThePlainPixels) {
  // A sprite row with transparent pixels among busy ones.
  std::vector<uint32_t> source(kSourceWidth);
  fillBusy(source.data(), kSourceWidth, 5u);
  for (int32_t x = 0; x < kSourceWidth; x += 3) source[x] = 0;
  const Span spans[] = {
      {"empty", 0, 65536, 0},
      {"one pixel", 7, 65536, 1},
      {"shrunk, a part of a vector over", 0, 98304, 41},
      {"enlarged", 3, 21845, 77},
      {"mirrored", kSourceWidth - 1, -65536, 64},
      {"one column repeated", 12, 0, 19},
      {"a whole number of vectors", 1, 60000, 64},
  };
  const uint32_t weights[] = {0, 1, 128, 255};
  std::string skips;
  for (const Span& span : spans) {
    // The added fraction starts the walk inside a column. The mirrored span still ends at 12345,
    // within column 0.
    const int32_t u = span.firstColumn * 65536 + 12345;
    for (const uint32_t weight : weights) {
      // Bright destinations saturate; some carry a spare byte, which the
      // rule clears where it draws.
      std::vector<uint32_t> start(kRowLength);
      fillBusy(start.data(), kRowLength, 9u + weight);
      for (int32_t x = 0; x < kRowLength; x += 4) start[x] |= 0xF0F0F0u;
      for (int32_t x = 1; x < kRowLength; x += 5) start[x] |= 0xAB000000u;
      std::vector<uint32_t> plain = start;
      weighted_add_span::addWeightedSpanPlain(source.data(), u, span.step, plain.data(), span.count, weight);
      const TierSkips skipped = forEveryTier(
          weighted_add_span::addWeightedSpanTable(), [&](weighted_add_span::AddWeightedSpanEntry tier, const char* name) {
            // The addition works in place, so each tier needs its own copy.
            std::vector<uint32_t> row = start;
            tier(source.data(), u, span.step, row.data(), span.count, weight);
            for (int32_t x = 0; x < kRowLength; ++x) {
              // A failed ASSERT leaves the lambda, not the test.
              ASSERT_EQ(row[x], plain[x]) << span.name << ", weight " << weight << ", " << name << ", pixel " << x;
            }
          });
      if (!skipped.names.empty()) skips = skipped.message();
    }
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}
