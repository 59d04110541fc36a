/*
 * Checks the ripple box at two levels: the node grid computed from phase, amount and scale, and
 * the picture drawn by sampling a 512 x 256 source through that grid. Node values are held to
 * fixed numbers or bounds, and the table-driven computation must equal the plain one exactly.
 * Drawing is checked at the first node, and a refused call by a target left untouched.
 */
#include "boxes/procedural/VLM_BoxDeformation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "procedural_test_support.h"

TEST(Deformation, NodeZeroWithoutRippleTable) {
  VLM_BoxDeformation box;
  box.computeRipple(0.0f, 0.0f, 1.0f);
  const int32_t corner = NodeGrid::index(0, 0);
  // U keeps 15 fraction bits where V keeps 16, since a 512-wide picture needs one more column bit:
  // 760217 / 32768 = 23.2, so column 23.
  EXPECT_EQ(box.grid().u[corner], 760217);
  EXPECT_EQ(box.grid().u[corner] >> 15, 23);  // texel column
  EXPECT_EQ(box.grid().v[corner] >> 16, 7);   // texel row
  // amt 0: no displacement, a lift of 1 everywhere.
  EXPECT_TRUE(std::all_of(box.grid().brightness.begin(), box.grid().brightness.end(), [](int32_t b) { return b == 256; }));
  // The phase only moves the wave, which amt 0 switches off.
  VLM_BoxDeformation shifted;
  shifted.computeRipple(2.0f, 0.0f, 1.0f);
  EXPECT_EQ(shifted.grid().u, box.grid().u);
  EXPECT_EQ(shifted.grid().v, box.grid().v);
}

TEST(Deformation, FullAmountLiftsUpTo104OnTheCrests) {
  VLM_BoxDeformation box;
  box.computeRipple(0.3f, 1.0f, 1.0f);
  const auto [low, high] = std::minmax_element(box.grid().brightness.begin(), box.grid().brightness.end());
  // Lifts are stored times 256. The shift rounds down, so even a stored -1 stays -1 and fails: no
  // node may darken at full amount.
  EXPECT_GE(*low >> 8, 0);
  EXPECT_LE(*high >> 8, 104);
  EXPECT_GT(*high >> 8, 90);  // some node lies near a crest
  EXPECT_NE(box.grid().u, VLM_BoxDeformation().grid().u);
}

TEST(Deformation, DrawsTheWidePictureAndGuardsItsSurfaces) {
  VLM_BoxDeformation box;
  VLM_Surface picture(512, 256);
  procedural_test::fillBusy(picture);
  // Arguments go in the order phase, amount, scale, then the two switches. Amount 0 makes node (0,
  // 0) the one pinned in the first test.
  FixedFunction phase(0.0f);
  FixedFunction amt(0.0f);
  FixedFunction scale(1.0f);
  FixedFunction on(1.0f);
  FixedFunction off(0.0f);
  VLM_Surface out(512, 256);
  box.process(out, functionArgs({&phase, &amt, &scale, &on, &on}), inputArgs({&picture}));
  // Pixel (0, 0) is node (0, 0): texel row 7, column 23, lifted by 1.
  const uint32_t w = picture.at(23, 7);
  // Stops at 255 per channel, so a full channel cannot carry into its neighbour.
  const auto up = [](uint32_t c) { return std::min(255u, c + 1); };
  EXPECT_EQ(out.at(0, 0), (up((w >> 16) & 255) << 16) | (up((w >> 8) & 255) << 8) | up(w & 255));

  struct Case {
    const char* name;
    VLM_Fonction* switch3;
    VLM_Fonction* switch4;
    int32_t outWidth, outHeight, pictureWidth, pictureHeight;
  };
  const Case cases[] = {
      {"first switch off", &off, &on, 512, 256, 512, 256},
      {"second switch off", &on, &off, 512, 256, 512, 256},
      {"output too small", &on, &on, 512, 128, 512, 256},
      {"picture 256 wide", &on, &on, 512, 256, 256, 256},
  };
  // Each case breaks one requirement and keeps the rest valid, so a failure names the guard
  // concerned. The target starts in a marker colour, and the count must equal the whole surface,
  // which rules out a partly drawn picture too.
  for (const Case& c : cases) {
    VLM_Surface small(c.pictureWidth, c.pictureHeight);
    VLM_Surface target(c.outWidth, c.outHeight);
    std::fill(target.pixels, target.pixels + target.pixelCount(), 0x123456u);
    box.process(target, functionArgs({&phase, &amt, &scale, c.switch3, c.switch4}), inputArgs({&small}));
    EXPECT_EQ(std::count(target.pixels, target.pixels + target.pixelCount(), 0x123456u), target.pixelCount())
        << c.name;
  }
}

TEST(Deformation, RendersThroughAScript) {
  TempDir dir;
  dir.write("pic.bmp", makeBmp24(512, 256, procedural_test::busyPixels(512, 256)));
  VLM_Surface frame;
  const RunResult result = procedural_test::renderFrame(
      dir,
      procedural_test::scriptWith("VLM_BoxDeformation def\n",
                                  "VLM_FnctTime t 1 0 0\nVLM_FnctSin amt 1 0 0.5 0.5\nVLM_FnctSin on 0 0 0 1\n",
                                  "VLM_Surface pic \"pic.bmp\"\n", "def OUT pic t amt on on on\n"),
      "1.3", frame);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(procedural_test::hasVariety(frame, 50));
}

TEST(Deformation, TabledNodesGiveThePlainNodes) {
  // Phases, amounts and scales across and beyond their meaningful ranges:
  // no ripple, full ripple, amounts that darken or overflow the lift, a zero
  // or negative zoom, and zooms so large that U and V leave the 32-bit range.
  struct Case {
    float phase, amt, scale;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 1.0f},    {0.3f, 1.0f, 1.0f},       {1.3f, 0.5f, 1.0f},      {-2.7f, 0.37f, 0.45f},
      {100.0f, 0.9f, 3.0f},  {1e6f, 0.25f, 1.5f},      {0.7f, -0.4f, 1.0f},     {2.1f, 3.5f, 2.0f},
      {0.0f, 1.0f, 0.0f},    {5.0f, 0.8f, -1.25f},     {0.1f, 0.6f, 1e5f},      {0.9f, 1.0f, -3e7f},
      {0.5f, 1e9f, 1.0f},    {-1e6f, 0.01f, 0.999f},
  };
  // Two fresh boxes per case keep either grid from inheriting values from the other computation or
  // an earlier case. The grids hold integers, so a difference of one unit in a single node fails.
  for (const Case& c : cases) {
    VLM_BoxDeformation plain;
    VLM_BoxDeformation tabled;
    plain.computeRipplePlain(c.phase, c.amt, c.scale);
    tabled.computeRipple(c.phase, c.amt, c.scale);
    EXPECT_EQ(tabled.grid().u, plain.grid().u) << c.phase << " " << c.amt << " " << c.scale;
    EXPECT_EQ(tabled.grid().v, plain.grid().v) << c.phase << " " << c.amt << " " << c.scale;
    EXPECT_EQ(tabled.grid().brightness, plain.grid().brightness) << c.phase << " " << c.amt << " " << c.scale;
  }
}
