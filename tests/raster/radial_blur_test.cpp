/*
 * Checks the radial blur of a 512 x 256 surface, which rebuilds the picture outward from a centre:
 * first eight rays, then the areas between them, reading pixels that have already been rebuilt.
 * The result therefore depends on the order of the work, and the reference keeps to one fixed
 * order. Random pictures compare engine and reference, and the vector tiers with the plain loop;
 * small hand-made pictures pin down single values, clamping and unsupported sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/VLM_Surface.h"
#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"
#include "raster/radial_blur/radial_blur.h"
#include "raster/pixel.h"

namespace {

// Literal reading of the procedure: float constants on the rays, one
// division per octant pixel, the quadrants and parts in their reference order.
uint32_t refChannel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Works in place on px, which must hold 512 * 256 pixels. The centre is clamped first, so there
// are at least two pixels on its left and above it and at least one on the other sides. The rays
// must be finished before the octants, which read them as their borders.
void referenceRadialBlur(std::vector<uint32_t>& px, int32_t cx, int32_t cy) {
  cx = std::clamp(cx, 2, 510);
  cy = std::clamp(cy, 2, 254);
  auto at = [&](int32_t x, int32_t y) -> uint32_t& { return px[x + y * 512]; };
  const int32_t rays[8][2] = {{1, 1}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}};
  for (const auto& r : rays) {
    // Runs outward, so the neighbour nearer the centre already has its new value and light is
    // carried along the whole ray. The loop goes past the edge by skipping, as 511 steps suffice
    // for any centre.
    for (int32_t k = 1; k <= 511; ++k) {
      const int32_t x = cx + r[0] * k, y = cy + r[1] * k;
      if (x < 0 || x >= 512 || y < 0 || y >= 256) continue;
      const uint32_t p = at(x - r[0], y - r[1]), v = at(x, y);
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        // The glow is cut to a whole number before it is added. With both channels at 200, the
        // glow is trunc(4.6) = 4 and the result is trunc(199.375 + 4) = 203.
        const int32_t glowTerm = static_cast<int32_t>(refChannel(v, shift) * 0.023);
        const int32_t c = static_cast<int32_t>(static_cast<float>(refChannel(p, shift)) * 0.996875f + glowTerm);
        out |= static_cast<uint32_t>(std::min(c, 255)) << shift;
      }
      at(x, y) = out;
    }
  }
  // Rebuilds one pixel between two rays as a mix of its straight neighbour (sx, sy) and its
  // diagonal neighbour (dx2, dy2), plus a glow from its own old value. The diagonal's share is
  // minor / major, so it grows toward the diagonal ray. Callers keep minor at 1 or more and below
  // major, which keeps 65536 - f positive. The three terms are truncated separately, and merging
  // them would change results by a step.
  auto octant = [&](int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t dx2, int32_t dy2, int32_t minor,
                    int32_t major) {
    const uint32_t f = static_cast<uint32_t>((minor * 65536) / major);
    const uint32_t s = at(sx, sy), d = at(dx2, dy2), v = at(x, y);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t c = (f * refChannel(d, shift)) / 65536 + ((65536 - f) * refChannel(s, shift)) / 65536 +
                         (1507 * refChannel(v, shift)) / 65536;
      out |= std::min(c, 255u) << shift;
    }
    at(x, y) = out;
  };
  const int32_t quadrants[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const auto& q : quadrants) {
    const int32_t qx = q[0], qy = q[1];
    // Rows go away from the centre, because both parts read the row before. The first part stops
    // short of the diagonal and the second starts just beyond it, so the rays are not rebuilt
    // twice.
    for (int32_t y = cy + qy; y >= 0 && y < 256; y += qy) {
      const int32_t dy = (y - cy) * qy;
      for (int32_t x = cx + qx; x >= 0 && x < 512 && (x - cx) * qx < dy; x += qx) {
        octant(x, y, x, y - qy, x - qx, y - qy, (x - cx) * qx, dy);
      }
      for (int32_t x = cx + qx * (dy + 1); x >= 0 && x < 512; x += qx) {
        // The straight neighbour is in the same row here, so the columns must also run outward.
        octant(x, y, x - qx, y, x - qx, y - qy, dy, (x - cx) * qx);
      }
    }
  }
}

std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

TEST(RadialBlurTest, MatchesTheLiteralProcedureForCentresInsideAndOnTheClampedEdges) {
  const int32_t centres[][2] = {{256, 128}, {100, 200}, {2, 2}, {510, 254}, {37, 250}, {500, 3}, {-40, 900}};
  for (const auto& c : centres) {
    VLM_Surface surface(512, 256);
    // The seed differs per centre; the negative one wraps around in the cast, which is well
    // defined.
    fillBusy(surface, static_cast<uint32_t>(c[0] * 1000 + c[1]));
    std::vector<uint32_t> expected = pixelsOf(surface);
    referenceRadialBlur(expected, c[0], c[1]);
    surface.radialBlur(c[0], c[1]);
    ASSERT_EQ(pixelsOf(surface), expected) << "centre " << c[0] << ", " << c[1];
  }
}

TEST(RadialBlurTest, EveryTierDrawsWhatThePlainLoopDraws) {
  // Busy pixels with the spare byte set, runs of white (the 255 clamp) and
  // black; centres on and near every clamped edge, so quadrants and parts
  // of every size (below, at and above whole groups of four and eight, and
  // strips of rows) occur.
  std::vector<uint32_t> input(512 * 256);
  TestRandom random(4242u);
  for (uint32_t& p : input) {
    const uint32_t state = random.next();
    // The top three bits choose the kind, so about one pixel in eight is white and one in eight
    // black.
    const uint32_t kind = state >> 29;
    p = kind == 0 ? 0xFFFFFFFFu : kind == 1 ? 0u : state;
  }
  const TierSkips skipped = forEveryTier(radial_blur::blurFrameTable(), [&](auto blurFrame, const char* tier) {
    for (const int32_t cx : {2, 3, 5, 6, 10, 255, 256, 501, 505, 509, 510}) {
      for (const int32_t cy : {2, 3, 4, 7, 11, 18, 128, 237, 250, 253, 254}) {
        std::vector<uint32_t> plain = input;
        std::vector<uint32_t> fast = input;
        radial_blur::blurFramePlain(plain.data(), cx, cy);
        blurFrame(fast.data(), cx, cy);
        ASSERT_EQ(plain, fast) << "centre " << cx << ", " << cy << " " << tier;
      }
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

// The forms agree because p * 0.003125 stays below 1 up to p = 255: for p above 0, truncation
// takes away exactly one step. The glow is already whole and does not disturb that.
TEST(RadialBlurTest, RayFormulaEqualsItsIntegerFormForEveryChannelPair) {
  // The engine uses max(p - 1, 0) + (1507 * v >> 16) on the rays.
  for (uint32_t p = 0; p < 256; ++p) {
    for (uint32_t v = 0; v < 256; ++v) {
      const int32_t glowTerm = static_cast<int32_t>(v * 0.023);
      const int32_t floatForm = std::min(static_cast<int32_t>(static_cast<float>(p) * 0.996875f + glowTerm), 255);
      const int32_t integerForm = std::min(static_cast<int32_t>((p > 0 ? p - 1 : 0) + ((1507 * v) >> 16)), 255);
      ASSERT_EQ(floatForm, integerForm) << "p " << p << " v " << v;
    }
  }
}

TEST(RadialBlurTest, GreyRampGrowsOneStepPerPixelRightOfTheCentre) {
  VLM_Surface surface(512, 256);
  std::fill_n(surface.pixels, surface.pixelCount(), 0x646464u);
  surface.radialBlur(256, 128);
  EXPECT_EQ(surface.at(256, 128), 0x646464u);
  for (int32_t k = 1; k <= 255; ++k) {
    // Each step loses 1 and gains a glow of trunc(2.3) = 2, so the value grows by 1 and reaches
    // 255 at k = 155, where the clamp holds it.
    const uint32_t v = k <= 155 ? static_cast<uint32_t>(100 + k) : 255u;
    ASSERT_EQ(surface.at(256 + k, 128), makePixel(v, v, v)) << "k " << k;
  }
}

TEST(RadialBlurTest, LoneWhitePixelIsReplacedByTheCarriedBlackPlusItsGlow) {
  VLM_Surface surface(512, 256);
  surface.at(266, 128) = 0xFFFFFFu;
  surface.radialBlur(256, 128);
  // The white pixel's own glow is trunc(255 * 0.023) = 5; the black pixels after it only carry
  // that on, losing 1 per step until 0.
  const uint32_t expected[] = {5, 4, 3, 2, 1, 0, 0};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(surface.at(266 + i, 128), makePixel(expected[i], expected[i], expected[i])) << "column " << 266 + i;
  }
}

TEST(RadialBlurTest, BlackStaysBlack) {
  VLM_Surface surface(512, 256);
  surface.radialBlur(300, 40);
  EXPECT_EQ(pixelsOf(surface), std::vector<uint32_t>(512 * 256, 0u));
}

TEST(RadialBlurTest, OutOfRangeCentresAreClamped) {
  struct Case {
    int32_t cx, cy, clampedX, clampedY;
  };
  // The allowed centres are 2 to 510 across and 2 to 254 down, so 600 becomes 510 and 1 becomes 2.
  const Case cases[] = {{-40, 900, 2, 254}, {600, 1, 510, 2}};
  for (const Case& c : cases) {
    VLM_Surface given(512, 256), clamped(512, 256);
    fillBusy(given, 99);
    fillBusy(clamped, 99);
    given.radialBlur(c.cx, c.cy);
    clamped.radialBlur(c.clampedX, c.clampedY);
    EXPECT_EQ(pixelsOf(given), pixelsOf(clamped)) << c.cx << ", " << c.cy;
  }
}

TEST(RadialBlurTest, OctantPixelNextToARayReadsItsUpdatedValues) {
  // (cx + 2, cy + 1): flat part, F = 65536 / 2; S = (cx + 1, cy) on the right
  // ray, D = (cx + 1, cy + 1) on the diagonal ray, both already rebuilt.
  VLM_Surface surface(512, 256);
  surface.at(256, 128) = 0xC8C8C8u;  // centre, 200
  surface.radialBlur(256, 128);
  // Rays carry 199 from the centre; (258, 129) = 99 + 99 + 0 (each half
  // truncated on its own). Reading them before the rays ran would give 0.
  EXPECT_EQ(surface.at(257, 128), 0xC7C7C7u);
  EXPECT_EQ(surface.at(257, 129), 0xC7C7C7u);
  EXPECT_EQ(surface.at(258, 129), makePixel(198, 198, 198));
}

TEST(RadialBlurTest, SurfacesOfOtherSizesAreLeftUnchanged) {
  // The sizes miss 512 x 256 in both directions, by a single row, and in width alone.
  for (const auto& size : {std::pair{256, 128}, std::pair{512, 255}, std::pair{1024, 256}}) {
    VLM_Surface surface(size.first, size.second);
    fillBusy(surface, 5);
    const std::vector<uint32_t> before = pixelsOf(surface);
    surface.radialBlur(10, 10);
    EXPECT_EQ(pixelsOf(surface), before) << size.first << " x " << size.second;
  }
}

}  // namespace
