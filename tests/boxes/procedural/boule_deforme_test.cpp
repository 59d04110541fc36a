/*
 * Checks a lens that fills a disc of the output with source pixels taken nearer to the disc's
 * centre, which magnifies the picture. drawBall works from a table of factors that must follow
 * each change of radius; process feeds it from function values, a switch and an input. Several
 * tests number the source pixels by position, so an output pixel tells where it was read, and mark
 * the output so that unwritten pixels stand out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "boxes/procedural/VLM_BouleDeforme.h"
#include "support/test_support.h"

namespace {

// Every pixel distinct: (x, y) holds x + 4096 y + 1.
void fillCoordinates(VLM_Surface& surface) {
  for (int32_t y = 0; y < surface.height; ++y) {
    // The + 1 keeps 0 free for pixels that were not numbered, and x stays below 4096, so p - 1
    // splits back into column and row.
    for (int32_t x = 0; x < surface.width; ++x) surface.at(x, y) = static_cast<uint32_t>(x + 4096 * y + 1);
  }
}

// Read as a coordinate this would be column 3566 of row 2748, outside the surfaces used here, so a
// copied pixel cannot be mistaken for an unwritten one.
constexpr uint32_t kUntouched = 0xABCDEFu;

}  // namespace

TEST(BouleDeforme, FactorTableFollowsTheLensCurve) {
  VLM_BouleDeforme box;
  VLM_Surface in(512, 256);
  VLM_Surface out(512, 256);
  box.drawBall(out, in, 256, 128, 100);
  const std::pair<int, float> hundred[] = {{0, 0.431f}, {10, 0.458f}, {50, 0.588f}, {99, 0.955f}};
  // The factors rise towards 1 at the rim: the small ones in the middle pull the source furthest
  // in, so the centre is magnified most.
  for (const auto& [i, factor] : hundred) EXPECT_NEAR(box.factors()[i], factor, 0.0015f) << i;
  box.drawBall(out, in, 256, 128, 2);
  EXPECT_NEAR(box.factors()[0], 0.5f, 0.00001f);  // 3.14159, not pi
  EXPECT_NEAR(box.factors()[1], 0.701f, 0.001f);
  // Growing again after shrinking rebuilds the table for the new radius.
  box.drawBall(out, in, 256, 128, 100);
  EXPECT_NEAR(box.factors()[99], 0.955f, 0.0015f);
}

TEST(BouleDeforme, RadiusTwoSpreadsTheCentrePixelAroundIt) {
  VLM_BouleDeforme box;
  VLM_Surface in(512, 256);
  VLM_Surface out(512, 256);
  fillCoordinates(in);
  std::fill_n(out.pixels, out.pixelCount(), kUntouched);
  // Fractions are dropped: the ball is drawn at (100, 50) with radius 2.
  FixedFunction cx(100.9f), cy(50.2f), radius(2.7f), on(1.0f);
  box.process(out, functionArgs({&cx, &cy, &radius, &on}), inputArgs({&in}));
  for (int32_t dy = -2; dy <= 2; ++dy) {
    for (int32_t dx = -2; dx <= 2; ++dx) {
      // With the factor 0.701 an offset of 1 comes to less than one pixel, so the eight neighbours
      // read the centre pixel. Offsets of 2 lie on the radius and the centre itself is skipped, so
      // both stay untouched.
      const bool ring = std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0);
      EXPECT_EQ(out.at(100 + dx, 50 + dy), ring ? in.at(100, 50) : kUntouched) << dx << "," << dy;
    }
  }
}

TEST(BouleDeforme, OnlyTheDiscIsWrittenAndItPullsInwards) {
  VLM_BouleDeforme box;
  VLM_Surface in(512, 256);
  VLM_Surface out(512, 256);
  fillCoordinates(in);
  std::fill_n(out.pixels, out.pixelCount(), kUntouched);
  const int32_t cx = 200, cy = 120, r = 40;
  box.drawBall(out, in, cx, cy, r);
  int32_t written = 0;
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      const int32_t dx = x - cx, dy = y - cy;
      const uint32_t p = out.at(x, y);
      // The rim is excluded: for r = 40 the offset (40, 0) gives 1600 and stays out, while (39, 0)
      // gives 1521 and is drawn.
      if (dx * dx + dy * dy >= r * r || (dx == 0 && dy == 0)) {
        ASSERT_EQ(p, kUntouched) << x << "," << y;
        continue;
      }
      ++written;
      // Undoes the numbering to get the source pixel as an offset from the centre: p = 4096 * 110
      // + 190 + 1 gives (-10, -10).
      const int32_t sx = static_cast<int32_t>((p - 1) % 4096) - cx, sy = static_cast<int32_t>((p - 1) / 4096) - cy;
      // The source offset points the same way, never farther out.
      ASSERT_LE(std::abs(sx), std::abs(dx)) << x << "," << y;
      ASSERT_LE(std::abs(sy), std::abs(dy)) << x << "," << y;
      ASSERT_GE(sx * dx, 0);
      ASSERT_GE(sy * dy, 0);
    }
  }
  EXPECT_GT(written, 4900);  // pi * 40^2 is about 5027
}

TEST(BouleDeforme, BallsOverTheEdgesDrawTheirVisiblePart) {
  // Reference: the ball well inside a large surface.
  const int32_t cx = 300, cy = 200, r = 90;
  VLM_BouleDeforme box;
  VLM_Surface bigIn(700, 500);
  VLM_Surface reference(700, 500);
  fillCoordinates(bigIn);
  std::fill_n(reference.pixels, reference.pixelCount(), kUntouched);
  // The disc spans columns 211 to 389 and rows 111 to 289, well inside 700 by 500, so no edge
  // affects the reference.
  box.drawBall(reference, bigIn, cx, cy, r);

  struct Case {
    const char* name;
    int32_t left, top, width, height;  // window of the large surfaces
    bool centreInside;
  };
  // The window shifts the centre: left 290 and top 195 put it at (10, 5), left -200 and top -50 at
  // (500, 250), and left 330 at column -30, off the surface.
  const Case cases[] = {
      {"near the top-left corner", 290, 195, 512, 256, true},
      {"near the bottom-right corner", 300 - 500, 200 - 250, 512, 256, true},
      {"centre left of the surface", 330, 150, 512, 256, false},
      {"centre below the surface", 100, 120, 512, 64, false},
      {"surface smaller than the disc", 280, 190, 30, 20, true},
  };
  for (const Case& c : cases) {
    VLM_Surface in(c.width, c.height);
    VLM_Surface out(c.width, c.height);
    std::fill_n(out.pixels, out.pixelCount(), kUntouched);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const int32_t bx = x + c.left, by = y + c.top;
        in.at(x, y) = (bx >= 0 && bx < 700 && by >= 0 && by < 500) ? bigIn.at(bx, by) : 0u;
      }
    }
    box.drawBall(out, in, cx - c.left, cy - c.top, r);
    int32_t visible = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const int32_t bx = x + c.left, by = y + c.top;
        const uint32_t expected = (bx >= 0 && bx < 700 && by >= 0 && by < 500) ? reference.at(bx, by) : kUntouched;
        const uint32_t got = out.at(x, y);
        // Counts the pixels the ball should cover, so a window that misses the disc cannot pass
        // with nothing compared.
        if (expected != kUntouched) ++visible;
        // With the centre inside, every source pixel lies between the centre
        // and its target, so inside too; otherwise some reads are skipped.
        if (c.centreInside || got != kUntouched) {
          ASSERT_EQ(got, expected) << c.name << " " << x << "," << y;
        }
      }
    }
    EXPECT_GT(visible, 0) << c.name;
  }
}

TEST(BouleDeforme, FarAwayHugeOrDegenerateBallsWriteNothing) {
  VLM_BouleDeforme box;
  VLM_Surface in(512, 256);
  VLM_Surface out(512, 256);
  fillCoordinates(in);
  std::fill_n(out.pixels, out.pixelCount(), kUntouched);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float cx, cy, r;
  };
  // Radii 1, 0 and -50 are too small, 65537 and 1e12 too large, and a NaN centre draws nothing.
  // The rest have a valid radius but miss the frame: 5000 - 4000 = 1000 is past column 511, and
  // -70000 + 65536 = -4464 is above row 0.
  const Case cases[] = {{256, 128, 1},        {256, 128, 0},       {256, 128, -50},  {256, 128, 65537},
                        {256, 128, 1e12f},    {nan, 128, 100},     {1e9f, 128, 65536}, {-1e9f, -1e9f, 65536},
                        {5000, 128, 4000},    {256, -70000, 65536}};
  FixedFunction on(1.0f);
  for (const Case& c : cases) {
    FixedFunction cx(c.cx), cy(c.cy), r(c.r);
    box.process(out, functionArgs({&cx, &cy, &r, &on}), inputArgs({&in}));
  }
  FixedFunction cx(256), cy(128), r(50), off(0.0f);
  // These three calls lack one need each: the switch is off, the input is absent, or the switch
  // function is absent.
  box.process(out, functionArgs({&cx, &cy, &r, &off}), inputArgs({&in}));
  box.process(out, functionArgs({&cx, &cy, &r, &on}), inputArgs({}));
  box.process(out, functionArgs({&cx, &cy, &r}), inputArgs({&in}));
  EXPECT_EQ(std::count(out.pixels, out.pixels + out.pixelCount(), kUntouched), out.pixelCount());

  // The largest radius centred on the frame covers it all but the centre.
  FixedFunction big(65536);
  box.process(out, functionArgs({&cx, &cy, &big, &on}), inputArgs({&in}));
  EXPECT_EQ(std::count(out.pixels, out.pixels + out.pixelCount(), kUntouched), 1);
  EXPECT_EQ(out.at(256, 128), kUntouched);
}

TEST(BouleDeforme, ScriptLaysTheBallOverItsOwnOutput) {
  TempDir dir;
  std::vector<uint32_t> picture(512 * 256);
  for (int32_t i = 0; i < 512 * 256; ++i) picture[i] = (i % 512 < 256) ? 0xFF0000u : 0x0000FFu;
  dir.write("picture.bmp", makeBmp24(512, 256, picture));
  dir.write("demo.vlm",
            "[VLM_FX_Generator]\nVLM_BoxCopier cp\nVLM_BouleDeforme lens\n[/VLM_FX_Generator]\n"
            "[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\nVLM_FnctSin x 0 0 0 300\nVLM_FnctSin y 0 0 0 128\n"
            "VLM_FnctSin r 0 0 0 60\n[/VLM_Fonction]\n"
            "[VLM_Surface]\nVLM_Surface pic \"picture.bmp\"\n[/VLM_Surface]\n"
            "[CABLAGE]\ncp OUT pic on on\nlens OUT OUT x y r on\n[/CABLAGE]\n");
  // The lens has OUT as both output and input, so it magnifies what the copier put there earlier
  // in the same frame.
  const RunResult result = runRender({"--script", "demo.vlm", "--out", "f.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  VLM_Surface frame;
  loadBmpInto(frame, dir.file("f.bmp"));
  // The red-blue border at column 256 is 44 pixels left of the centre;
  // magnified, it moves out to about 57 pixels left of it.
  EXPECT_EQ(frame.at(235, 128), 0xFF0000u);  // outside the disc
  EXPECT_EQ(frame.at(242, 128), 0xFF0000u);  // red from column 251
  EXPECT_EQ(frame.at(250, 128), 0x0000FFu);  // blue from column 267 now covers the red
  EXPECT_EQ(frame.at(250, 20), 0xFF0000u);   // above the disc: untouched
  EXPECT_EQ(frame.at(330, 128), 0x0000FFu);
}
