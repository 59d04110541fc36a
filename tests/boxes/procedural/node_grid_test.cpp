#include "boxes/procedural/node_blocks/node_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/VLM_Surface.h"
#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

// Texel (row, column) of a 256-wide texture holds its column number.
void fillColumnNumbers(VLM_Surface& texture) {
  for (int32_t k = 0; k < 256 * 256; ++k) texture.pixels[k] = static_cast<uint32_t>(k & 255);
}

}  // namespace

TEST(NodeGrid, UStepsTheShortWayThroughTheSignChange) {
  // Column 255 just below the sign change of the 32-bit value, column 1 just
  // above it after wrapping: a quarter texel per pixel through column 0.
  NodeGrid grid;
  for (int32_t row = 0; row < NodeGrid::kRows; ++row) {
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      grid.set(col, row, col % 2 == 0 ? 0x7FFF0000 : static_cast<int32_t>(0x80010000u), 0, 0);
    }
  }
  VLM_Surface texture(256, 256);
  fillColumnNumbers(texture);
  VLM_Surface out(512, 256);
  node_blocks::drawNodeGrid<SignedShading>(grid, texture.pixels, out);
  const uint32_t expected[8] = {255, 255, 255, 255, 0, 0, 0, 0};
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(out.at(x, 0), expected[x]) << x;
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(out.at(x, 7), expected[x]) << x;
}

TEST(NodeGrid, BlocksInterpolateBilinearlyBetweenTheirCornerNodes) {
  // Brightness 0 at the left nodes and 8 at the right ones in block column
  // 0, plus 64 more per node row: lift = x + 8 * y within the first block.
  NodeGrid grid;
  for (int32_t row = 0; row < NodeGrid::kRows; ++row) {
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      grid.set(col, row, 0, 0, (col * 8 + row * 64) << 8);
    }
  }
  VLM_Surface texture(256, 256);
  VLM_Surface out(512, 256);
  node_blocks::drawNodeGrid<SaturatingShading>(grid, texture.pixels, out);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(out.at(x, y) & 255, static_cast<uint32_t>(x + 8 * y)) << x << "," << y;
  }
  // The last block ends on column 64 and row 32, one pixel beyond the edge.
  EXPECT_EQ(out.at(511, 255) & 255, 255u);  // 63 * 8 + 7 + 31 * 64 + 56 saturates
}

TEST(NodeGrid, ShadingRulesTable) {
  std::vector<uint32_t> texture(512 * 256, 0);
  struct Case {
    const char* name;
    uint32_t (*shade)(const uint32_t*, Fixed16, Fixed16, Fixed8);
    uint32_t texel;
    Fixed8 brightness;
    uint32_t expected;
  };
  const Case cases[] = {
      {"signed lightens", SignedShading::shade, 0x102030u, 16 << 8, 0x203040u},
      {"signed darkens with an arithmetic shift", SignedShading::shade, 0x102030u, -1, 0x0F1F2Fu},
      {"signed +255 saturates to white", SignedShading::shade, 0x102030u, 255 << 8, 0xFFFFFFu},
      {"signed -255 goes black", SignedShading::shade, 0xFFFFFFu, -255 * 256, 0x000000u},
      {"signed red from the whole word", SignedShading::shade, 0xFF123456u, 0, 0xFF3456u},
      {"saturating lightens", SaturatingShading::shade, 0xF01020u, 0x20 << 8, 0xFF3040u},
      {"saturating masks the spare byte", SaturatingShading::shade, 0xFF123456u, 0, 0x123456u},
      {"saturating ignores the fraction", SaturatingShading::shade, 0x000000u, 0xFF, 0x000000u},
      {"wide texture", WideTextureShading::shade, 0x010101u, 1 << 8, 0x020202u},
  };
  for (const Case& c : cases) {
    texture[0] = c.texel;
    EXPECT_EQ(c.shade(texture.data(), 0, 0, c.brightness), c.expected) << c.name;
  }
}

TEST(NodeGrid, TexelIndexOfEachRule) {
  std::vector<uint32_t> texture(512 * 256);
  for (size_t k = 0; k < texture.size(); ++k) texture[k] = static_cast<uint32_t>(k) & 0xFFFFFFu;
  struct Case {
    const char* name;
    uint32_t (*shade)(const uint32_t*, Fixed16, Fixed16, Fixed8);
    Fixed16 u, v;
    uint32_t index;
  };
  const Case cases[] = {
      {"256 wide", SaturatingShading::shade, (3 << 16) + 0xFFFF, 2 << 16, 2 * 256 + 3},
      {"256 wide wraps the integer part", SignedShading::shade, 259 << 16, -(1 << 16), 255 * 256 + 3},
      {"512 wide with one more column bit", WideTextureShading::shade, 3 << 15, 2 << 16, 2 * 512 + 3},
      {"512 wide wraps", WideTextureShading::shade, -(1 << 15), 256 << 16, 511},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shade(texture.data(), c.u, c.v, 0), c.index) << c.name;
}

TEST(NodeGrid, LowWordOfTruncationFollowsThe64BitConversion) {
  EXPECT_EQ(lowWordOfTruncation(-20.7), -20);
  EXPECT_EQ(lowWordOfTruncation(4294967296.0 + 5.0), 5);
  EXPECT_EQ(lowWordOfTruncation(3.4028234663852886e38), 0);
  EXPECT_EQ(lowWordOfTruncation(-1e30), 0);
  EXPECT_EQ(lowWordOfTruncation(std::nan("")), 0);
}

namespace {

// Every tier of the rule's table against its plain entry, on grids and
// textures from the same seed for each tier; returns the tiers this
// processor cannot run.
template <class Shading>
TierSkips expectTiersMatchPlain(const char* name, int32_t textureWidth) {
  return forEveryTier(node_blocks::drawNodeGridTable<Shading>(), [&](node_blocks::DrawNodeGridEntry draw, const char* tier) {
    TestRandom random(99u);
    for (int32_t trial = 0; trial < 6; ++trial) {
      NodeGrid grid;
      for (int32_t k = 0; k < NodeGrid::kNodes; ++k) {
        // Coordinates anywhere in the 32-bit range; brightness anywhere in
        // it too (a far hit's wrapped 64-bit truncation gives lifts up to
        // +-2^23), from far below -255 to far above +255 lifts, sometimes
        // only slightly off zero.
        grid.u[k] = static_cast<int32_t>(random.next());
        grid.v[k] = static_cast<int32_t>(random.next());
        const uint32_t r = random.next();
        switch (trial % 3) {
          case 0:
            grid.brightness[k] = static_cast<int32_t>(r) >> 8;
            break;
          case 1:
            grid.brightness[k] = static_cast<int32_t>(r % 140000) - 70000;
            break;
          default:
            grid.brightness[k] = static_cast<int32_t>(r);
            break;
        }
      }
      VLM_Surface texture(textureWidth, 256);
      // Some texels carry a spare byte, as surfaces drawn by boxes may:
      // often, now and then (most blocks clean, a few not), or never.
      const uint32_t spareEvery = trial < 2 ? 16 : (trial < 4 ? 512 : 0);
      for (int64_t k = 0; k < texture.pixelCount(); ++k) {
        const uint32_t r = random.next();
        texture.pixels[k] = (spareEvery != 0 && r % spareEvery == 0) ? r : (r & 0xFFFFFFu);
      }
      VLM_Surface plain(512, 256);
      VLM_Surface fast(512, 256);
      node_blocks::drawNodeGridPlain<Shading>(grid, texture.pixels, plain);
      draw(grid, texture.pixels, fast);
      for (int64_t k = 0; k < plain.pixelCount(); ++k) {
        ASSERT_EQ(fast.pixels[k], plain.pixels[k]) << name << ", " << tier << ", trial " << trial << ", pixel " << k;
      }
    }
  });
}

}  // namespace

TEST(NodeGrid, EveryTierGivesThePlainPixels) {
  const TierSkips skipped = expectTiersMatchPlain<SignedShading>("signed", 256);
  expectTiersMatchPlain<SaturatingShading>("saturating", 256);
  expectTiersMatchPlain<WideTextureShading>("wide", 512);
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

namespace {

// The output serves as its own texture, from its first pixel or from row
// 64 on: each pixel must read what the plain loop reads at that moment,
// including pixels the same call has already written.
template <class Shading>
void expectInPlaceMatchesPlain(const char* name) {
  TestRandom random(7u);
  const auto next = [&random] { return random.next(); };
  NodeGrid grid;
  for (int32_t k = 0; k < NodeGrid::kNodes; ++k) {
    grid.u[k] = static_cast<int32_t>(next());
    grid.v[k] = static_cast<int32_t>(next());
    grid.brightness[k] = static_cast<int32_t>(next() % 140000) - 70000;
  }
  for (const int64_t offset : {int64_t{0}, int64_t{512 * 64}}) {
    if (offset + Shading::kMinTexels > 512 * 256) continue;
    VLM_Surface plain(512, 256);
    VLM_Surface fast(512, 256);
    for (int64_t k = 0; k < plain.pixelCount(); ++k) plain.pixels[k] = fast.pixels[k] = next() & 0xFFFFFFu;
    node_blocks::drawNodeGridPlain<Shading>(grid, plain.pixels + offset, plain);
    node_blocks::drawNodeGrid<Shading>(grid, fast.pixels + offset, fast);
    for (int64_t k = 0; k < plain.pixelCount(); ++k) {
      ASSERT_EQ(fast.pixels[k], plain.pixels[k]) << name << ", offset " << offset << ", pixel " << k;
    }
  }
}

}  // namespace

TEST(NodeGrid, OutputAsItsOwnTextureIsReadInThePlainOrder) {
  expectInPlaceMatchesPlain<SignedShading>("signed");
  expectInPlaceMatchesPlain<SaturatingShading>("saturating");
  expectInPlaceMatchesPlain<WideTextureShading>("wide");
}
