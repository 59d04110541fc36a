/*
 * Shifts busy test pictures through two distortion boxes and compares whole surfaces with the
 * picture worked out from the source. The static functions are called directly for the arithmetic,
 * and process for the switches and input checks. Refused calls must leave the output equal to a
 * snapshot, after which an accepted call must change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "boxes/image/VLM_BoxDispersion.h"
#include "boxes/image/VLM_BoxParasitize.h"
#include "support/busy_pictures.h"
#include "support/test_support.h"

namespace {

// Copies the pixels into a vector, so EXPECT_EQ compares whole surfaces and a snapshot stays valid
// after the surface is changed in place.
std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

void fillPattern(VLM_Surface& surface, uint32_t seed = 31u) { fillBusy(surface, seed); }

TEST(Dispersion, NoPullCopiesTheSource) {
  VLM_Surface source(64, 40);
  fillPattern(source);
  VLM_Surface brightMap(64, 40);
  std::fill_n(brightMap.pixels, brightMap.pixelCount(), 0xFFFFFFu);
  // Left unfilled: the black map relies on a new surface starting with zero pixels.
  VLM_Surface blackMap(64, 40);
  struct Case {
    const char* name;
    const VLM_Surface* map;
    float amount;
  };
  const Case cases[] = {{"amount 0", &brightMap, 0.0f},
                        {"negative amount", &brightMap, -0.7f},
                        {"black map", &blackMap, 1.0f},
                        {"below one step", &brightMap, 0.003f}};
  for (const Case& c : cases) {
    VLM_Surface out(64, 40);
    VLM_BoxDispersion::disperse(out, source, *c.map, c.amount);
    EXPECT_EQ(pixelsOf(out), pixelsOf(source)) << c.name;
  }
}

TEST(Dispersion, FullAmountOnABrightMapPulls31PixelsDiagonallyAndRepeatsTheEdges) {
  VLM_Surface source(64, 40);
  fillPattern(source);
  VLM_Surface map(64, 40);
  std::fill_n(map.pixels, map.pixelCount(), 0x0000FFu);  // only blue counts
  VLM_Surface out(64, 40);
  VLM_BoxDispersion::disperse(out, source, map, 1.0f);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      // Columns 32 to 63 read column 63 and rows 8 to 39 read row 39; for example (40, 10) takes
      // (63, 39), since 71 and 41 are past the edges.
      ASSERT_EQ(out.at(x, y), source.at(std::min(x + 31, 63), std::min(y + 31, 39))) << x << ", " << y;
    }
  }
  // Red and green of the map are ignored.
  std::fill_n(map.pixels, map.pixelCount(), 0xFFFF00u);
  VLM_BoxDispersion::disperse(out, source, map, 1.0f);
  EXPECT_EQ(pixelsOf(out), pixelsOf(source));
}

TEST(Dispersion, OutputMayBeItsOwnSourceAndMap) {
  VLM_Surface picture(64, 40);
  fillPattern(picture, 5);
  VLM_Surface expected(64, 40);
  VLM_Surface copy(64, 40);
  copy.copy(picture);
  // Reference made with separate surfaces. The in-place run below matches it only if no pixel is
  // sampled after its shifted value has been written.
  VLM_BoxDispersion::disperse(expected, copy, copy, 0.8f);
  VLM_BoxDispersion::disperse(picture, picture, picture, 0.8f);
  EXPECT_EQ(pixelsOf(picture), pixelsOf(expected));
}

TEST(Dispersion, SmallerSourceOrMapDoesNothingAndTheSwitchGates) {
  VLM_Surface out(64, 40);
  fillPattern(out, 9);
  const std::vector<uint32_t> before = pixelsOf(out);
  // One column missing from the source, or one row missing from the map, is enough to refuse the
  // call.
  VLM_Surface full(64, 40), narrow(63, 40), shorter(64, 39);
  fillPattern(full, 2);
  FixedFunction amount(1.0f), on(1.0f), off(0.0f);
  VLM_BoxDispersion box;
  box.process(out, functionArgs({&amount, &on}), inputArgs({&narrow, &full}));
  box.process(out, functionArgs({&amount, &on}), inputArgs({&full, &shorter}));
  box.process(out, functionArgs({&amount, &off}), inputArgs({&full, &full}));
  box.process(out, functionArgs({&amount, &on}), inputArgs({&full}));
  EXPECT_EQ(pixelsOf(out), before);
  box.process(out, functionArgs({&amount, &on}), inputArgs({&full, &full}));
  EXPECT_NE(pixelsOf(out), before);
}

TEST(Dispersion, LargerSourceIsAddressedWithTheOutputWidth) {
  VLM_Surface out(8, 4), source(16, 8), map(8, 4);
  fillPattern(source, 3);
  VLM_BoxDispersion::disperse(out, source, map, 1.0f);  // black map: straight copy by index
  // Index 8 begins row 1 of the output but is column 8 of row 0 in the 16-wide source, so the copy
  // does not follow the source's rows.
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(out.pixels[i], source.pixels[i]);
}

TEST(Parasitize, AmountZeroAndTheMiddleRowStayInPlace) {
  VLM_Surface surface(512, 256);
  fillPattern(surface);
  const std::vector<uint32_t> before = pixelsOf(surface);
  VLM_BoxParasitize::parasitize(surface, 0.0f);
  EXPECT_EQ(pixelsOf(surface), before);
  for (const float amount : {0.3f, 0.7f, 1.0f, 2.5f}) {
    // Row 128 is 0 rows from the middle, so both sines are 0 and no amount can move it, not even
    // one above 1.
    EXPECT_EQ(VLM_BoxParasitize::rowOffset(128, 256, amount), 0) << amount;
    VLM_Surface moved(512, 256);
    fillPattern(moved);
    VLM_BoxParasitize::parasitize(moved, amount);
    for (int32_t x = 0; x < 512; ++x) ASSERT_EQ(moved.at(x, 128), before[128 * 512 + x]) << amount;
  }
}

TEST(Parasitize, RowOffsetFollowsTheTwoSines) {
  // Row 0 of 256 at amount 1: b = -128, s1 = sin(-128 * 50 * 6.28 / 256),
  // s2 = sin(-128 * 45 * 6.28 / 256); offset = trunc(s1 * s2 * 50).
  const double s1 = std::sin(-128.0 * 50.0 * 6.28 / 256);
  const double s2 = std::sin(-128.0 * 45.0 * 6.28 / 256);
  // The angles are -157 and -141.3 radians, their sines about 0.080 and -0.072, and the product
  // times 50 about -0.28, which truncates to 0.
  EXPECT_EQ(VLM_BoxParasitize::rowOffset(0, 256, 1.0f), static_cast<int32_t>(s1 * s2 * 50.0));
  // The shift grows with the square of the amount: never beyond 50 * a^2.
  for (int32_t y = 0; y < 256; ++y) EXPECT_LE(std::abs(VLM_BoxParasitize::rowOffset(y, 256, 0.5f)), 12) << y;
}

TEST(Parasitize, MovedRowsKeepTheirOldPixelsOnTheFarSide) {
  VLM_Surface surface(512, 256);
  fillPattern(surface);
  const std::vector<uint32_t> before = pixelsOf(surface);
  const float amount = 1.0f;
  VLM_BoxParasitize::parasitize(surface, amount);
  int movedLeft = 0;
  int movedRight = 0;
  for (int32_t y = 0; y < 256; ++y) {
    const int32_t offset = VLM_BoxParasitize::rowOffset(y, 256, amount);
    const uint32_t* old = before.data() + y * 512;
    for (int32_t x = 0; x < 512; ++x) {
      uint32_t expected = old[x];
      // Offset -10: columns 0 to 501 take the pixel 10 to the right, and columns 502 to 511 keep
      // their own.
      if (offset < 0 && x < 512 + offset) expected = old[x - offset];
      // Offset 10: columns 10 to 511 take the pixel 10 to the left, and columns 0 to 9 keep their
      // own; nothing wraps round.
      if (offset > 0 && x >= offset) expected = old[x - offset];
      ASSERT_EQ(surface.at(x, y), expected) << "row " << y << " offset " << offset << " column " << x;
    }
    movedLeft += offset < 0;
    movedRight += offset > 0;
  }
  // The fixture exercises both directions.
  EXPECT_GT(movedLeft, 0);
  EXPECT_GT(movedRight, 0);
}

TEST(Parasitize, SwitchesGateTheBox) {
  VLM_Surface out(512, 256);
  fillPattern(out);
  const std::vector<uint32_t> before = pixelsOf(out);
  // A negative switch value counts as off, and either switch being off must stop the box.
  FixedFunction amount(1.0f), on(1.0f), off(-1.0f);
  VLM_BoxParasitize box;
  box.process(out, functionArgs({&amount, &on, &off}), inputArgs({}));
  box.process(out, functionArgs({&amount, &off, &on}), inputArgs({}));
  EXPECT_EQ(pixelsOf(out), before);
  box.process(out, functionArgs({&amount, &on, &on}), inputArgs({}));
  EXPECT_NE(pixelsOf(out), before);
}

}  // namespace
