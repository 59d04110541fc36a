/*
 * Compares every version of the piece-turning kernel with the plain one. Each case holds 64 random
 * pieces, made from a fixed seed, for which the plain version first computes screen corners and
 * drawn flags. Each tier that can run then gets the same input and must return the same flags and,
 * for drawn pieces, the same corners bit for bit.
 */
#include "boxes/3d/piece_turning/piece_turning.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

constexpr int32_t kCount = 64;

// Pieces of one kind, in lanes as piece_turning takes them.
struct Pieces {
  // Values are stored lane by lane: entry k of piece p is at k * kCount + p. A piece has three
  // angles, nine corner coordinates and three position coordinates.
  std::vector<float> cosines = std::vector<float>(3 * kCount);
  std::vector<float> sines = std::vector<float>(3 * kCount);
  std::vector<float> whole = std::vector<float>(9 * kCount);
  std::vector<float> positions = std::vector<float>(3 * kCount);
};

float between(TestRandom& random, float low, float high) {
  // Dropping 8 bits leaves 24, which a float holds exactly, so the fraction runs from 0 to just
  // below 1.
  return low + (high - low) * static_cast<float>(random.next() >> 8) / 16777216.0f;
}

// Turned pieces around (x, y, z) give or take `spread`, with corners up to
// 20 pixels from their centres.
Pieces piecesAround(uint32_t seed, float x, float y, float z, float spread) {
  TestRandom random(seed);
  Pieces pieces;
  for (int32_t k = 0; k < 3 * kCount; ++k) {
    // A range of -7 to 7 covers more than a full turn in both directions.
    const double angle = between(random, -7.0f, 7.0f);
    pieces.cosines[k] = static_cast<float>(std::cos(angle));
    pieces.sines[k] = static_cast<float>(std::sin(angle));
  }
  for (float& w : pieces.whole) w = std::trunc(between(random, -20.0f, 20.0f));
  for (int32_t p = 0; p < kCount; ++p) {
    pieces.positions[p] = x + between(random, -spread, spread);
    pieces.positions[kCount + p] = y + between(random, -spread, spread);
    pieces.positions[2 * kCount + p] = z + between(random, -spread, spread);
  }
  return pieces;
}

}  // namespace

TEST(PieceTurning, EveryTierGivesThePlainScreenCornersAndDrawnPieces) {
  struct Case {
    const char* name;
    Pieces pieces;
    // Checked against the plain result, so that a case which no longer holds the mix it was made
    // for fails instead of testing nothing.
    bool someHidden;  // the case holds pieces that are not drawn
  };
  std::vector<Case> cases = {
      {"in front of the frame", piecesAround(1u, 0.0f, 0.0f, 256.0f, 100.0f), false},
      // Corners around the nearest depth, and behind the eye.
      {"passing the eye", piecesAround(2u, 0.0f, 0.0f, 10.0f, 25.0f), true},
      // Near depths throw corners across the guard band's edges.
      {"across the guard band", piecesAround(3u, 300.0f, -150.0f, 120.0f, 100.0f), true},
  };
  Case broken{"angles and places that are not numbers", piecesAround(4u, 0.0f, 0.0f, 256.0f, 50.0f), true};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Spoils the first cosine of pieces 0, 3, 6 and so on; the next loop spoils the depth of pieces
  // 1, 6, 11 and so on. Together that is 31 of the 64 pieces, so sound and broken ones sit side by
  // side in the same group of lanes.
  for (int32_t p = 0; p < kCount; p += 3) broken.pieces.cosines[p] = nan;
  for (int32_t p = 1; p < kCount; p += 5) broken.pieces.positions[2 * kCount + p] = nan;
  cases.push_back(broken);

  std::string skips;
  for (const Case& c : cases) {
    const Pieces& in = c.pieces;
    std::vector<float> plainScreen(6 * kCount);
    std::vector<uint8_t> plainDrawn(kCount);
    piece_turning::turnPiecesPlain(in.cosines.data(), in.sines.data(), in.whole.data(), in.positions.data(), kCount,
                                   plainScreen.data(), plainDrawn.data());
    int32_t drawn = 0;
    // Flags are 0 or 1, so their sum is the number of drawn pieces.
    for (const uint8_t d : plainDrawn) drawn += d;
    EXPECT_GT(drawn, 0) << c.name;
    EXPECT_EQ(drawn < kCount, c.someHidden) << c.name;
    const TierSkips skipped = forEveryTier(piece_turning::turnPiecesTable(), [&](piece_turning::TurnPiecesEntry tier,
                                                                                const char* name) {
      std::vector<float> screen(6 * kCount);
      std::vector<uint8_t> drawable(kCount);
      tier(in.cosines.data(), in.sines.data(), in.whole.data(), in.positions.data(), kCount, screen.data(),
           drawable.data());
      for (int32_t p = 0; p < kCount; ++p) {
        ASSERT_EQ(drawable[p], plainDrawn[p]) << c.name << ", " << name << ", piece " << p;
        // The corners of a piece that is not drawn may differ between tiers; only its flag has to
        // agree.
        if (drawable[p] == 0) continue;
        for (int32_t k = 0; k < 6; ++k) {
          // Comparing bits is stricter than comparing floats: 0.0 and -0.0 would count as
          // different.
          ASSERT_EQ(std::bit_cast<uint32_t>(screen[k * kCount + p]), std::bit_cast<uint32_t>(plainScreen[k * kCount + p]))
              << c.name << ", " << name << ", piece " << p << ", entry " << k;
        }
      }
    });
    if (!skipped.names.empty()) skips = skipped.message();
  }
  // Skipping comes last, so the tiers this machine can run have been checked in all cases before
  // the missing ones are reported.
  if (!skips.empty()) GTEST_SKIP() << skips;
}
