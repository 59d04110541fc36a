/*
 * Tests VLM_BoxVoxelTunnel, which draws in two stages. A landscape made from a height map and a
 * 512 x 512 texture is painted into a 512 x 256 work image, and each output pixel then copies the
 * work pixel its polar table entry names. The tables must exist before the first frame, and the
 * work image outlives a frame, so results depend on the frames drawn before. The tests start with
 * the tables, go on to single and successive frames, and end by comparing the landscape tiers with
 * the plain loop.
 */
#include "boxes/procedural/VLM_BoxVoxelTunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boxes/procedural/tunnel_landscape/tunnel_landscape.h"
#include "procedural_test_support.h"
#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

using procedural_test::fillBusy;

namespace {

// The texel as a landscape row lights it: darker far away, brighter near.
uint32_t litTexel(uint32_t w, int32_t i) {
  // Three zones by sample number i. Below 75 the texel is darkened by 570 - 8i, which reaches 0
  // from i = 72 on: i = 46 takes away 202. From 75 to 110 it stays as it is. Above that 2i - 220
  // is added, so i = 219 adds 218.
  const int32_t j = 2 * i - 220;
  int32_t channels[3] = {static_cast<int32_t>((w >> 16) & 255), static_cast<int32_t>((w >> 8) & 255),
                         static_cast<int32_t>(w & 255)};
  if (j < -70) {
    for (int32_t& c : channels) c = std::max(0, c - std::max(0, 570 - 8 * i));
  } else if (j > 0) {
    for (int32_t& c : channels) c = std::min(255, c + j);
  } else {
    // Here the texel's top byte survives, while the packing below leaves it 0 in the two other
    // zones.
    return w;
  }
  // Clamping channel by channel keeps each in 0 to 255, so none spills into its neighbour when
  // they are packed.
  return static_cast<uint32_t>((channels[0] << 16) | (channels[1] << 8) | channels[2]);
}

// A box with a flat map, a busy texture and an output of the accepted size. Tests may change t
// before calling frame.
struct Fixture {
  VLM_BoxVoxelTunnel box;
  VLM_Surface texture{512, 512};
  VLM_Surface out{512, 256};
  FixedFunction t{0.0f};
  FixedFunction on{1.0f};
  Fixture() {
    box.buildTables();  // all-zero height map
    fillBusy(texture);
  }
  // The same function serves as both switches.
  void frame() { box.process(out, functionArgs({&t, &on, &on}), inputArgs({&texture})); }
};

}  // namespace

TEST(VoxelTunnel, PolarEntriesWrapTheWorkImageAroundColumn255) {
  VLM_BoxVoxelTunnel box;
  box.buildTables();
  struct Case {
    int32_t col, row, entry;
  };
  // An entry is work row * 512 + work column, with distance giving the row and angle the column.
  // The rows fit 0.7 times the distance, rounded down: 256 to the right gives 179, 255 to the left
  // 178, 128 upwards 89. The clamp to 511 matters because 512 would run over into the next row.
  const Case cases[] = {
      {255, 128, 256},              // centre: distance 0, angle 256
      {511, 128, 179 * 512 + 384},  // right
      {0, 128, 178 * 512 + 128},    // left
      {255, 0, 89 * 512 + 511},     // straight up: angle 512 clamped to 511
      {0, 0, 199 * 512 + 90},       // top-left corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.polarEntry(c.row * 512 + c.col), c.entry) << c.col << "," << c.row;
  }
}

TEST(VoxelTunnel, DepthEntriesUseTheSinglePrecisionScale) {
  VLM_BoxVoxelTunnel box;
  box.buildTables();
  struct Case {
    int32_t r, entry;
  };
  // Entries are starts of texture rows, so a column can be added directly: 32256 = 63 * 512 and
  // 204288 = 399 * 512.
  const Case cases[] = {{0, 0}, {1, 32256}, {2, 15872}, {3, 10752}, {100, 204288}, {219, 93184}};
  for (const Case& c : cases) EXPECT_EQ(box.depthEntry(c.r), c.entry) << "r = " << c.r;
}

TEST(VoxelTunnel, FlatMapPaintsTheRowAboveEachSampleInItsLitColour) {
  Fixture f;
  f.frame();
  for (const int32_t x : {0, 17, 300, 511}) {
    for (int32_t row = 0; row < 256; ++row) {
      const uint32_t got = f.box.workPixel(x, row);
      if (row < 45) {
        EXPECT_EQ(got, 0u) << x << "," << row;  // cleared, no span reaches it
      } else if (row <= 218) {
        // Each span ends one row above its sample, so rows 45 to 218 show samples 46 to 219.
        const int32_t i = row + 1;  // t = 0: no wobble, no scroll
        EXPECT_EQ(got, litTexel(f.texture.pixels[f.box.depthEntry(i) + x], i)) << x << "," << row;
      } else {
        // All bits set is the value the work image starts with, and no span of a flat map gets
        // down here.
        EXPECT_EQ(got, 0xFFFFFFFFu) << x << "," << row;  // never painted
      }
    }
  }
  for (int32_t k = 0; k < 512 * 256; ++k) {
    const int32_t entry = f.box.polarEntry(k);
    // Splits the entry back into column and row: the output must be a pure copy through the table.
    ASSERT_EQ(f.out.pixels[k], f.box.workPixel(entry % 512, entry / 512)) << k;
  }
  EXPECT_EQ(f.out.at(255, 128), 0u);  // centre shows cleared row 0
}

TEST(VoxelTunnel, SecondFrameKeepsRowsItsSpansDoNotReach) {
  TempDir dir;
  std::vector<uint32_t> map(512 * 512);
  // Heights are constant over 8 x 8 blocks, the block size of JPEG, and jump by 37 downwards and
  // 11 across, modulo 256. The steep jumps make the spans move between frames.
  for (size_t k = 0; k < map.size(); ++k) map[k] = ((k / 512 / 8) * 37 + (k % 512 / 8) * 11) & 255;
  writeJpegFile(dir.file("map.jpg"), 512, 512, map, true);
  VLM_BoxVoxelTunnel box;
  ASSERT_EQ(box.init(dir.file("map.jpg")), 0);
  VLM_Surface texture(512, 512);
  VLM_Surface out(512, 256);
  FixedFunction t(0.0f);
  FixedFunction on(1.0f);
  // Frame 1 in red, frame 2 in blue: a pixel with more red than blue below
  // the cleared rows can only be left from frame 1.
  std::fill(texture.pixels, texture.pixels + texture.pixelCount(), 0x800000u);
  box.process(out, functionArgs({&t, &on, &on}), inputArgs({&texture}));
  // A copy is needed because the second frame paints over the same work image.
  std::vector<uint32_t> first(512 * 256);
  for (int32_t k = 0; k < 512 * 256; ++k) first[k] = box.workPixel(k % 512, k / 512);
  std::fill(texture.pixels, texture.pixels + texture.pixelCount(), 0x000080u);
  // Another phase moves the landscape. At the same phase the spans would fall on the same pixels
  // and leave nothing of frame 1 to find.
  t.set(0.77f);
  box.process(out, functionArgs({&t, &on, &on}), inputArgs({&texture}));
  int32_t kept = 0;
  int32_t repainted = 0;
  for (int32_t k = 0; k < 512 * 256; ++k) {
    const uint32_t w = box.workPixel(k % 512, k / 512);
    // Lighting shifts all three channels alike, so a red texel keeps more red than blue unless it
    // is darkened to black: 0x80 + 218 clamps to 255 against a blue of 218.
    const bool fromFirst = ((w >> 16) & 255) > (w & 255);
    if (k < 50 * 512) {
      EXPECT_FALSE(fromFirst) << k;  // cleared every frame
    } else if (fromFirst && w != 0xFFFFFFFFu) {
      // A pixel left from frame 1 must be unchanged to the bit; relighting or blending it would
      // fail here.
      ASSERT_EQ(w, first[k]) << k;
      ++kept;
    } else if (w != first[k]) {
      ++repainted;
    }
  }
  // Both counts must be large, or the loop could pass without having met a kept or a repainted
  // pixel.
  EXPECT_GT(kept, 1000);
  EXPECT_GT(repainted, 1000);
}

TEST(VoxelTunnel, DoesNothingWithoutSwitchesOrWithSurfacesTooSmall) {
  struct Case {
    const char* name;
    int32_t outWidth, outHeight, textureWidth, textureHeight;
    float switchValue;
  };
  // Each case breaks one condition. The output has to be 512 x 256 exactly, since larger is
  // refused too, and a texture short of a single row is already too small.
  const Case cases[] = {
      {"switch off", 512, 256, 512, 512, 0.0f},
      {"output too narrow", 256, 256, 512, 512, 1.0f},
      {"output too tall", 512, 512, 512, 512, 1.0f},
      {"texture one row short", 512, 256, 512, 511, 1.0f},
  };
  for (const Case& c : cases) {
    VLM_BoxVoxelTunnel box;
    box.buildTables();
    VLM_Surface texture(c.textureWidth, c.textureHeight);
    fillBusy(texture);
    VLM_Surface out(c.outWidth, c.outHeight);
    std::fill(out.pixels, out.pixels + out.pixelCount(), 0x123456u);
    FixedFunction t(0.5f);
    FixedFunction on(1.0f);
    FixedFunction sw(c.switchValue);
    // The first switch stays on, so the case with the switch off tests the second one alone.
    box.process(out, functionArgs({&t, &on, &sw}), inputArgs({&texture}));
    // Counts the marker over the whole output, so even one pixel drawn is found.
    EXPECT_EQ(std::count(out.pixels, out.pixels + out.pixelCount(), 0x123456u), out.pixelCount()) << c.name;
  }
}

TEST(VoxelTunnel, RendersThroughAScriptAndRefusesAMapOfTheWrongSize) {
  TempDir dir;
  std::vector<uint32_t> map(512 * 512);
  for (size_t k = 0; k < map.size(); ++k) map[k] = (k / 512 + k % 512) & 255;
  writeJpegFile(dir.file("map.jpg"), 512, 512, map, true);
  writeJpegFile(dir.file("small.jpg"), 256, 256, std::vector<uint32_t>(256 * 256, 40), true);
  writeJpegFile(dir.file("tex.jpg"), 512, 512, procedural_test::busyPixels(512, 512));
  const std::string functions = "VLM_FnctTime t 1 0 0\nVLM_FnctSin on 0 0 0 1\n";
  const std::string surfaces = "VLM_Surface tex \"tex.jpg\"\n";
  VLM_Surface frame;
  const RunResult result = procedural_test::renderFrame(
      dir, procedural_test::scriptWith("VLM_BoxVoxelTunnel tun map.jpg\n", functions, surfaces, "tun OUT tex t on on\n"),
      "0,1.3", frame);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // A frame of one or a few colours would also exit with 0, so the picture itself must show at
  // least 50 different values.
  EXPECT_TRUE(procedural_test::hasVariety(frame, 50));

  VLM_Surface unused;
  // The wiring is empty, so the refusal has to come from loading the box and not from drawing a
  // frame.
  const RunResult refused = procedural_test::renderFrame(
      dir, procedural_test::scriptWith("VLM_BoxVoxelTunnel tun small.jpg\n", functions, surfaces, ""), "0", unused);
  // 9999 & 0xFF = 15, the part of the code that the exit status keeps.
  EXPECT_EQ(refused.exitCode, 9999 & 0xFF);
  EXPECT_NE(refused.err.find("FICHIER NON TROUVE"), std::string::npos) << refused.err;
}

namespace {

// "" when both surfaces hold the same pixels, else where they first differ.
std::string firstDifference(const VLM_Surface& a, const VLM_Surface& b) {
  // Walks a's pixels and reads b at the same index, so both surfaces must have the same size.
  // Returning text makes a failure one readable line and not a dump of two pictures.
  for (int64_t k = 0; k < a.pixelCount(); ++k) {
    if (a.pixels[k] != b.pixels[k]) {
      return "pixel (" + std::to_string(k % a.width) + ", " + std::to_string(k / a.width) + "): " +
             std::to_string(a.pixels[k]) + " vs " + std::to_string(b.pixels[k]);
    }
  }
  return "";
}

// The same for the work images, which also hold what no output pixel shows.
std::string firstWorkDifference(const VLM_BoxVoxelTunnel& a, const VLM_BoxVoxelTunnel& b) {
  // A wrong work pixel that no output pixel shows now could still surface in a later frame, so the
  // work image is searched in full.
  for (int32_t column = 0; column < 512; ++column) {
    for (int32_t row = 0; row < 256; ++row) {
      if (a.workPixel(column, row) != b.workPixel(column, row)) {
        return "work (" + std::to_string(column) + ", " + std::to_string(row) + ")";
      }
    }
  }
  return "";
}

}  // namespace

// The work image carries over from frame to frame, so each map runs a
// sequence of phases on two boxes, one drawing the fast way and one the
// plain way, and every frame must match: scrolls of every sign and size
// (also one whose 200 t leaves the 32-bit range), wobbles, and maps whose
// rows run off the map's end. The texture's spare bytes are set: rows in
// between keep them.
TEST(VoxelTunnel, EveryLandscapeTierDrawsWhatThePlainLoopDraws) {
  struct Map {
    const char* name;
    // Called row by row with a shared generator, so the random map depends on this order of calls.
    std::function<uint8_t(int32_t row, int32_t col, TestRandom& random)> height;
  };
  const Map maps[] = {
      {"flat 0", [](int32_t, int32_t, TestRandom&) { return uint8_t{0}; }},
      {"flat 255", [](int32_t, int32_t, TestRandom&) { return uint8_t{255}; }},
      {"random", [&](int32_t, int32_t, TestRandom& random) { return static_cast<uint8_t>(random.next() >> 24); }},
      {"stripes 0 / 255", [](int32_t, int32_t col, TestRandom&) { return static_cast<uint8_t>(col % 7 < 3 ? 0 : 255); }},
      {"rolling",
       [](int32_t row, int32_t col, TestRandom&) {
         // Stays within 28 to 228, so the cast to a byte cannot overflow.
         return static_cast<uint8_t>(128.0 + 100.0 * std::sin(col * 0.1) * std::cos(row * 0.07));
       }},
  };
  // 2.0e7 * 200 = 4e9 is beyond the largest 32-bit int, 2147483647. The ordinary phase after it
  // checks that the boxes still agree once such a frame has gone through the work image.
  const float phases[] = {0.0f, 1.3f, 0.77f, -5.2f, 3.0f, 1000.3f, -12345.6f, 2.0e7f, 4.4f};
  VLM_Surface texture(512, 512);
  TestRandom random(21u);
  TierSkips skipped;
  // Uses all 32 bits of each number, which is what sets the spare bytes.
  for (int64_t k = 0; k < texture.pixelCount(); ++k) texture.pixels[k] = random.next();
  for (const Map& map : maps) {
    std::vector<uint8_t> heights(512 * 512);
    for (int32_t row = 0; row < 512; ++row) {
      // The map is finished before the tiers run, so they all get the same heights, the random map
      // included.
      for (int32_t col = 0; col < 512; ++col) heights[static_cast<size_t>(row * 512 + col)] = map.height(row, col, random);
    }
    skipped = forEveryTier(tunnel_landscape::drawTunnelLandscapeTable(),
                           [&](tunnel_landscape::DrawTunnelLandscapeEntry landscape, const char* tier) {
      // New boxes for each tier: a work image left by the previous tier would hide or invent
      // differences.
      VLM_BoxVoxelTunnel fast;
      VLM_BoxVoxelTunnel plain;
      fast.useHeightMap(heights);
      plain.useHeightMap(heights);
      VLM_Surface fastOut(512, 256);
      VLM_Surface plainOut(512, 256);
      for (const float t : phases) {
        // Both boxes must go through the same phases in the same order, since each frame builds on
        // the one before.
        fast.render(fastOut, texture.pixels, t, landscape);
        plain.renderPlain(plainOut, texture.pixels, t);
        EXPECT_EQ(firstDifference(fastOut, plainOut), "") << map.name << ", t = " << t << ", " << tier;
        EXPECT_EQ(firstWorkDifference(fast, plain), "") << map.name << ", t = " << t << ", " << tier;
      }
    });
  }
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}
