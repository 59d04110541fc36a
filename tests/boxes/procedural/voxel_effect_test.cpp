/*
 * Tests VLM_BoxVoxelEffect, which fills a 64 x 64 x 64 volume with palette colours picked by the
 * shared random generator and draws it as a 512 x 256 picture with a black border. init loads the
 * palette and then draws the random numbers, so resetSharedState must come before it wherever
 * exact voxels are expected. Other tests skip init and use fillVolume for a known colour, or call
 * the blending steps directly. The last two run a whole script through the renderer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxes/procedural/VLM_BoxVoxelEffect.h"
#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

// Entry i is (i, 255 - i, i / 2): every entry distinct.
std::vector<uint8_t> rampPalette() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(static_cast<uint8_t>(i));
    bytes.push_back(static_cast<uint8_t>(255 - i));
    bytes.push_back(static_cast<uint8_t>(i / 2));
  }
  return bytes;
}

// The ramp entry as a packed pixel, red on top. Entry 200 is (200, 55, 100), or 0xC83764.
uint32_t rampEntry(int32_t i) { return (static_cast<uint32_t>(i) << 16) | ((255u - i) << 8) | (i / 2); }

// The border is four columns at the right and three rows at the bottom. A failed ASSERT leaves
// just this helper, and the calling test goes on.
void expectBlackBorder(const VLM_Surface& out) {
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 508; x < 512; ++x) ASSERT_EQ(out.at(x, y), 0u) << x << "," << y;
  }
  for (int32_t y = 253; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) ASSERT_EQ(out.at(x, y), 0u) << x << "," << y;
  }
}

// The palette name is relative, so a test has to write palette.act into the directory it starts
// the renderer in.
const std::string kVoxelScript =
    "[VLM_FX_Generator]\nVLM_BoxVoxelEffect vox palette.act\n[/VLM_FX_Generator]\n"
    "[VLM_Fonction]\nVLM_FnctTime t 1 0 0\nVLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n"
    "[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\nvox OUT t on\n[/CABLAGE]\n";

}  // namespace

TEST(VoxelEffect, VolumeTakesRandomNumbersInZYXOrder) {
  resetSharedState();
  TempDir dir;
  dir.write("palette.act", rampPalette());
  VLM_BoxVoxelEffect box;
  // The parameter is cut at the first blank, so the trailing word must not become part of the file
  // name.
  ASSERT_EQ(box.init(dir.file("palette.act") + " ignored"), 0);
  EXPECT_EQ(box.paletteEntry(200), rampEntry(200));
  // Nothing drew before: voxel (0, 0, 0) takes the generator's first result, 41.
  EXPECT_EQ(box.voxel(0, 0, 0), rampEntry(41));

  resetSharedState();
  // One number more than there are voxels: the extra one shows where the generator must stand
  // after init.
  std::vector<int32_t> numbers(64 * 64 * 64 + 1);
  for (int32_t& n : numbers) n = nextRandom();
  struct Case {
    int32_t x, y, z, drawn;
  };
  // A voxel's number is z * 4096 + y * 64 + x, so (5, 7, 9) takes number 36864 + 448 + 5 = 37317.
  // Cases that differ in one coordinate would expose swapped axes.
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {63, 0, 0, 63}, {0, 1, 0, 64},
                        {0, 0, 1, 4096}, {5, 7, 9, 9 * 4096 + 7 * 64 + 5}, {63, 63, 63, 262143}};
  for (const Case& c : cases) {
    // The low byte of a random number picks the palette entry.
    EXPECT_EQ(box.voxel(c.x, c.y, c.z), rampEntry(numbers[c.drawn] & 255)) << c.x << "," << c.y << "," << c.z;
  }
  // The generator now stands right after the volume's numbers.
  resetSharedState();
  VLM_BoxVoxelEffect again;
  again.init(dir.file("palette.act"));
  // Holds only if init draws exactly 262144 numbers. One more or one less would shift what later
  // users of the shared generator get.
  EXPECT_EQ(nextRandom(), numbers.back());
}

TEST(VoxelEffect, HalvingKeepsChannelsApart) {
  struct Case {
    uint32_t a, b, expected;
  };
  // Each channel is the average rounded down: (255 + 127) / 2 = 191, or 0xBF, and (1 + 0) / 2 = 0.
  const Case cases[] = {
      {0x0000FFu, 0x000000u, 0x00007Fu},   // M of the worked example
      {0x0000FFu, 0x00007Fu, 0x0000BFu},   // pixel x + 1
      {0x00007Fu, 0x000000u, 0x00003Fu},   // pixel x + 3
      {0x010100u, 0x000000u, 0x000000u},   // an odd low bit must not fall into the next channel
      {0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu},   // no carry out of a full channel
      {0xFF0000u, 0x01FF01u, 0x807F00u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VLM_BoxVoxelEffect::halfway(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
  }
}

TEST(VoxelEffect, FillBlendsBetweenSamplesThenBlackensTheBorder) {
  VLM_Surface out(512, 256);
  // Samples sit at multiples of four. Between 0xFF and 0 the middle is found first, 0x7F, and the
  // quarter points are then averaged from the middle and the nearer sample, which gives 0xBF and
  // 0x3F. Blending all three directly from the ends could round differently.
  out.at(0, 0) = 0x0000FFu;
  out.at(4, 0) = 0x000000u;
  out.at(0, 4) = 0x000000u;
  out.at(504, 8) = 0x000000u;
  // Column 508 belongs to the border but is still a sample for 505 to 507. Clearing it before
  // blending would darken those three columns.
  out.at(508, 8) = 0x0000FFu;
  out.at(100, 248) = 0xFF0000u;
  out.at(100, 252) = 0x000000u;
  VLM_BoxVoxelEffect::fillBetweenSamples(out);
  const std::pair<std::pair<int, int>, uint32_t> expected[] = {
      {{1, 0}, 0xBFu},       {{2, 0}, 0x7Fu},       {{3, 0}, 0x3Fu},     // horizontal
      {{0, 1}, 0xBFu},       {{0, 2}, 0x7Fu},       {{0, 3}, 0x3Fu},     // vertical
      {{505, 8}, 0x3Fu},     {{506, 8}, 0x7Fu},     {{507, 8}, 0xBFu},   // towards 508 before it is cleared
      {{508, 8}, 0u},        {{100, 249}, 0xBF0000u}, {{100, 252}, 0u},   // last sample row stays a sample
  };
  for (const auto& [at, value] : expected) {
    EXPECT_EQ(out.at(at.first, at.second), value) << at.first << "," << at.second;
  }
  expectBlackBorder(out);
}

TEST(VoxelEffect, SingleColourVolumeGivesThatColourInsideTheBorder) {
  VLM_BoxVoxelEffect box;
  box.fillVolume(0x336699u);
  FixedFunction on(1.0f);
  for (const float t : {0.0f, 0.7f, 123.4f}) {
    VLM_Surface out(512, 256);
    // Starts white, so the black border must have been written by the box.
    std::fill_n(out.pixels, out.pixelCount(), 0xFFFFFFu);
    FixedFunction phase(t);
    box.process(out, functionArgs({&phase, &on}), inputArgs({}));
    expectBlackBorder(out);
    EXPECT_EQ(out.at(0, 0), 0x336699u) << t;
    // The last pixel inside the border. Averages of equal colours return that colour, so any other
    // value means something foreign was mixed in.
    EXPECT_EQ(out.at(507, 252), 0x336699u) << t;
    EXPECT_EQ(out.at(255, 130), 0x336699u) << t;
  }
}

TEST(VoxelEffect, SwitchAndOutputSizeGateTheFrame) {
  VLM_BoxVoxelEffect box;
  box.fillVolume(0x336699u);
  FixedFunction phase(1.0f);
  FixedFunction on(1.0f);
  FixedFunction off(0.0f);
  VLM_Surface frame(512, 256);
  VLM_Surface narrow(511, 256);
  VLM_Surface tall(512, 257);
  // A marker colour that neither the volume nor the border holds, so any drawing changes pixel (0,
  // 0).
  for (VLM_Surface* out : {&frame, &narrow, &tall}) std::fill_n(out->pixels, out->pixelCount(), 0x123456u);
  box.process(frame, functionArgs({&phase, &off}), inputArgs({}));
  // A missing switch counts as off.
  box.process(frame, functionArgs({&phase}), inputArgs({}));
  box.process(narrow, functionArgs({&phase, &on}), inputArgs({}));
  box.process(tall, functionArgs({&phase, &on}), inputArgs({}));
  EXPECT_EQ(frame.at(0, 0), 0x123456u);
  EXPECT_EQ(narrow.at(0, 0), 0x123456u);
  EXPECT_EQ(tall.at(0, 0), 0x123456u);
}

TEST(VoxelEffect, MissingOrShortPaletteIsFatal) {
  struct Case {
    const char* name;
    size_t bytes;  // 0: no file
  };
  // A full palette has 256 * 3 = 768 bytes, so 767 is the longest file that must still be refused.
  for (const Case& c : {Case{"missing", 0}, Case{"one byte short", 767}}) {
    TempDir dir;
    if (c.bytes > 0) dir.write("palette.act", std::vector<uint8_t>(c.bytes, 7));
    dir.write("demo.vlm", kVoxelScript);
    const RunResult result = runRender({"--script", "demo.vlm", "--out", "f.bmp"}, dir.path());
    // The exit status keeps the low eight bits: 9999 & 0xFF = 15.
    EXPECT_EQ(result.exitCode, 9999 & 0xFF) << c.name;
    EXPECT_NE(result.err.find("Impossible de charger le fichier palette.act"), std::string::npos) << result.err;
  }
}

TEST(VoxelEffect, ScriptRendersTheSameFogOnEveryRun) {
  TempDir dir;
  dir.write("palette.act", rampPalette());
  dir.write("demo.vlm", kVoxelScript);
  uint64_t checksums[2] = {};
  for (uint64_t& checksum : checksums) {
    // Each pass is a new process, so the fog repeats only if the generator starts from the same
    // state every time.
    const RunResult result = runRender({"--script", "demo.vlm", "--times", "2.5", "--out", "f.bmp"}, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    VLM_Surface frame;
    loadBmpInto(frame, dir.file("f.bmp"));
    expectBlackBorder(frame);
    checksum = surfaceChecksum(frame);
    // The average of 64 random ramp entries sits near the middle of the ramp.
    const uint32_t green = (frame.at(200, 100) >> 8) & 0xFF;
    EXPECT_GT(green, 60u);
    EXPECT_LT(green, 200u);
    // Two distant pixels must differ, which rules out a flat picture that would pass the range
    // check.
    EXPECT_NE(frame.at(200, 100), frame.at(300, 180));
  }
  EXPECT_EQ(checksums[0], checksums[1]);
}
