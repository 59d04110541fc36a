#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "boxes/procedural/VLM_BoxEclair.h"
#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

bool isGrey(uint32_t p) { return (p >> 16) == ((p >> 8) & 0xFF) && (p >> 16) == (p & 0xFF); }

struct Lightning {
  FixedFunction phase{0.0f};
  FixedFunction on{1.0f};
  VLM_BoxEclair box;
  void run(VLM_Surface& out) { box.process(out, functionArgs({&phase, &on, &on}), inputArgs({})); }
};

}  // namespace

TEST(Eclair, FirstFrameFlashesAndStrikesFromTheFirstNumbers) {
  resetSharedState();
  Lightning lightning;
  VLM_Surface out(512, 256);
  lightning.run(out);

  // Interval from the first number (41), start column from the second:
  // 18467 * 512 / 32767 = 288.
  EXPECT_EQ(VLM_BoxEclair::boltClock().interval, static_cast<float>(41 * 0.5 * 3.051850947599719e-5));
  EXPECT_EQ(VLM_BoxEclair::boltClock().last, 0.0f);
  int32_t lit = 0;
  int32_t firstLitColumn = -1;
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      const uint32_t p = out.at(x, y);
      ASSERT_TRUE(isGrey(p)) << x << "," << y;
      ASSERT_GE(p & 0xFF, 50u) << "flash";
      if (p != 0x323232u) {
        ++lit;
        if (y == 1 && firstLitColumn < 0) firstLitColumn = x;
      }
    }
  }
  EXPECT_GT(lit, 250);
  EXPECT_GE(firstLitColumn, 285);
  EXPECT_LE(firstLitColumn, 290);
}

TEST(Eclair, LightsFromTheBlueChannelIntoGrey) {
  resetSharedState();
  VLM_Surface out(512, 256);
  std::fill_n(out.pixels, out.pixelCount(), 0xFF0000u);
  // A branch entered with 250 steps spent draws one step (the budget is
  // 300), here from numbers 41 and 18467 onto (287, 1): pure red becomes
  // grey 100 from its blue channel, not brighter red.
  VLM_BoxEclair::drawBolt(out, 0, 288.0f, 1.0f, 250);
  EXPECT_EQ(out.at(287, 1), 0x646464u);
  for (const auto& [x, y] : {std::pair{288, 1}, std::pair{286, 1}, std::pair{287, 0}, std::pair{287, 2}}) {
    EXPECT_EQ(out.at(x, y), 0x1E1E1Eu) << x << "," << y;
  }
  EXPECT_EQ(out.at(289, 1), 0xFF0000u);

  std::fill_n(out.pixels, out.pixelCount(), 0xFF0000u);
  VLM_BoxEclair::drawBolt(out, 0, 288.0f, 1.0f, 0);
  int32_t changed = 0;
  for (int64_t i = 0; i < out.pixelCount(); ++i) {
    if (out.pixels[i] == 0xFF0000u) continue;
    ++changed;
    ASSERT_TRUE(isGrey(out.pixels[i])) << i;
    const uint32_t grey = out.pixels[i] & 0xFF;  // sums of 30 and 100 from 0, or saturated
    ASSERT_TRUE(grey % 10 == 0 || grey == 255) << i;
  }
  EXPECT_GT(changed, 250);
}

TEST(Eclair, InstancesShareTheLastBoltAndTheInterval) {
  resetSharedState();
  Lightning first;
  Lightning second;
  VLM_Surface a(512, 256);
  VLM_Surface b(512, 256);
  first.run(a);
  second.run(b);  // same frame, same phase: the interval has not passed
  EXPECT_EQ(surfaceChecksum(b), surfaceChecksum(VLM_Surface(512, 256)));
  const uint32_t afterFirst = sharedState().randomState;
  first.run(a);  // the same phase again never strikes twice unless the interval is 0
  EXPECT_EQ(sharedState().randomState, afterFirst);

  second.phase.set(1.0f);
  second.run(b);
  EXPECT_EQ(b.at(0, 0), 0x323232u);
  EXPECT_EQ(VLM_BoxEclair::boltClock().last, 1.0f);
  first.phase.set(1.0f);  // delayed by the other instance's bolt
  VLM_Surface untouched(512, 256);
  first.run(untouched);
  EXPECT_EQ(untouched.at(0, 0), 0u);
}

TEST(Eclair, SmallOutputsSwitchesAndEdgeStartsDrawNothing) {
  resetSharedState();
  Lightning lightning;
  FixedFunction off(0.0f);
  VLM_Surface narrow(511, 256);
  VLM_Surface low(512, 255);
  VLM_Surface frame(512, 256);
  lightning.run(narrow);
  lightning.run(low);
  lightning.box.process(frame, functionArgs({&lightning.phase, &lightning.on, &off}), inputArgs({}));
  lightning.box.process(frame, functionArgs({&lightning.phase, &lightning.on}), inputArgs({}));
  EXPECT_EQ(sharedState().randomState, 1u);
  EXPECT_EQ(narrow.at(0, 0), 0u);
  EXPECT_EQ(low.at(0, 0), 0u);
  EXPECT_EQ(frame.at(0, 0), 0u);

  // Columns 0 and 512 are possible starts; the first step leaves the drawable area.
  VLM_BoxEclair::drawBolt(frame, 0, 0.0f, 1.0f, 0);
  VLM_BoxEclair::drawBolt(frame, 0, 512.0f, 1.0f, 0);
  VLM_BoxEclair::drawBolt(frame, 5, 256.0f, 100.0f, 0);  // depth 5 is the end of forking
  EXPECT_EQ(surfaceChecksum(frame), surfaceChecksum(VLM_Surface(512, 256)));

  // A wider and taller output is drawn on in its top-left 512 x 256.
  VLM_Surface wide(600, 300);
  resetSharedState();
  lightning.run(wide);
  EXPECT_EQ(wide.at(599, 299), 0x323232u);
}

TEST(Eclair, ScriptFlashesOnlyWhenABoltStrikes) {
  TempDir dir;
  dir.write("demo.vlm",
            "[VLM_FX_Generator]\nVLM_BoxClearSurface cls\nVLM_BoxEclair bolt\n[/VLM_FX_Generator]\n"
            "[VLM_Fonction]\nVLM_FnctTime t 1 0 0\nVLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n"
            "[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\ncls OUT on on\nbolt OUT t on on\n[/CABLAGE]\n");
  // First frame strikes (interval 0.000625 afterwards); a frame at the same
  // phase does not; a frame a full unit later does.
  const RunResult result =
      runRender({"--script", "demo.vlm", "--times", "0,0,1", "--out", "f_%d.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const uint32_t corners[] = {0x323232u, 0u, 0x323232u};
  for (int i = 0; i < 3; ++i) {
    VLM_Surface frame;
    loadBmpInto(frame, dir.file("f_" + std::to_string(i) + ".bmp"));
    EXPECT_EQ(frame.at(0, 0), corners[i]) << i;
    EXPECT_EQ(frame.at(511, 255), corners[i]) << i;
  }
}
