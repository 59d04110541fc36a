/*
 * Tests an animation box that shows one frame of a strip whose frames are stacked one above the
 * other. The frame choice is checked alone through a static function. Whole draws go through init,
 * which reads the mode and frame height from text, and then process, whose sixth function selects
 * the frame. The drawn pixels are compared with a frame cut out by hand, a fixed colour or zeros.
 */
#include <gtest/gtest.h>

#include <vector>

#include "boxes/3d/VLM_BoxAnimator.h"
#include "raster/VLM_Surface.h"
#include "support/test_support.h"

namespace {

std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

// 16 frames of 32 rows on a 64-pixel-wide strip; every pixel names its row.
void fillStrip(VLM_Surface& strip) {
  // Each pixel of a 64-wide strip is unique: row 96, column 0 holds 0x010000 + 6144 = 0x011800.
  // The added 0x010000 keeps even the first pixel different from an unpainted 0.
  for (int32_t y = 0; y < strip.height; ++y) {
    for (int32_t x = 0; x < strip.width; ++x) strip.at(x, y) = static_cast<uint32_t>(0x010000 + y * 64 + x);
  }
}

TEST(AnimatorBox, FrameSelectorPicksTruncTimesFifteenWithinTheWholeFrames) {
  struct Case {
    float selector;
    int32_t stripHeight, frameHeight, frame;
  };
  // The product with 15 is truncated, then held between 0 and the last whole frame. 0.5 gives 7.5
  // and so 7, but 100 rows hold only 3 frames of 32, so there it becomes 2. The result -1 means
  // that there is no frame to show.
  const Case cases[] = {
      {0.5f, 17 * 32, 32, 7},    {1.0f, 17 * 32, 32, 15},  {1.07f, 17 * 32, 32, 16},
      {1.07f, 16 * 32, 32, 15},  // past the strip: the last whole frame
      {0.5f, 100, 32, 2},        // 3 whole frames, the partial fourth is never shown
      {-0.3f, 512, 32, 0},       {0.0f, 512, 32, 0},
      {0.5f, 20, 32, -1},        // no whole frame
      {0.5f, 512, 0, -1},        {0.5f, 512, -8, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VLM_BoxAnimator::frameIndex(c.selector, c.stripHeight, c.frameHeight), c.frame)
        << c.selector << " " << c.stripHeight << " " << c.frameHeight;
  }
}

TEST(AnimatorBox, ShowsFrameThreeAndLeavesTheStripAsItWas) {
  VLM_Surface strip(64, 512);
  fillStrip(strip);
  const uint32_t* storage = strip.pixels;
  // A copy, not a view: after the draw the strip must still match it, and must not be left cut
  // down to one frame.
  const std::vector<uint32_t> stripBefore = pixelsOf(strip);

  VLM_BoxAnimator box;
  ASSERT_EQ(box.init("put 32"), 0);
  FixedFunction fx(100.0f), fy(60.0f), one(1.0f), selector(0.2f);  // trunc(0.2 * 15) = 3
  VLM_Surface out(200, 120);
  box.process(out, functionArgs({&fx, &fy, &one, &one, &one, &selector}), inputArgs({&strip}));

  VLM_Surface frame3(64, 32);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 64; ++x) frame3.at(x, y) = strip.at(x, 96 + y);
  }
  VLM_Surface expected(200, 120);
  expected.centerPut(frame3, 100, 60);
  EXPECT_EQ(pixelsOf(out), pixelsOf(expected));

  EXPECT_EQ(strip.width, 64);
  EXPECT_EQ(strip.height, 512);
  EXPECT_EQ(strip.pixels, storage);
  EXPECT_EQ(pixelsOf(strip), stripBefore);
}

TEST(AnimatorBox, ParametersGiveTheModeAndTheFrameHeight) {
  VLM_Surface strip(8, 64);
  std::fill_n(strip.pixels, strip.pixelCount(), 0x101010u);
  FixedFunction fx(4.0f), fy(4.0f), one(1.0f), first(0.0f);

  // "add 32": additive, 32-row frames; drawn twice it doubles.
  VLM_BoxAnimator adder;
  ASSERT_EQ(adder.init("add 32"), 0);
  EXPECT_EQ(adder.frameHeightFor(64), 32);
  VLM_Surface out(8, 8);
  adder.process(out, functionArgs({&fx, &fy, &one, &one, &one, &first}), inputArgs({&strip}));
  adder.process(out, functionArgs({&fx, &fy, &one, &one, &one, &first}), inputArgs({&strip}));
  // 0x10 + 0x10 in each channel; a plain put would leave 0x101010.
  EXPECT_EQ(out.at(0, 0), 0x202020u);

  // No frame height: one frame of the whole strip.
  VLM_BoxAnimator whole;
  ASSERT_EQ(whole.init("put"), 0);
  EXPECT_EQ(whole.frameHeightFor(64), 64);

  // A long mode word is cut and rejected; the number after it still counts.
  VLM_BoxAnimator longWord;
  EXPECT_NE(longWord.init("putputputputputputputputputputputput 16"), 0);
  EXPECT_EQ(longWord.frameHeightFor(64), 16);
}

TEST(AnimatorBox, MissingSelectorOrStripOrWholeFrameDrawsNothing) {
  VLM_Surface strip(8, 20);
  std::fill_n(strip.pixels, strip.pixelCount(), 0xFFFFFFu);
  FixedFunction fx(4.0f), fy(4.0f), one(1.0f);
  VLM_BoxAnimator box;
  ASSERT_EQ(box.init("put 32"), 0);  // taller than the strip
  VLM_Surface out(8, 8);
  box.process(out, functionArgs({&fx, &fy, &one, &one, &one, &one}), inputArgs({&strip}));
  box.process(out, functionArgs({&fx, &fy, &one, &one, &one}), inputArgs({&strip}));
  box.process(out, functionArgs({&fx, &fy, &one, &one, &one, &one}), inputArgs({}));
  VLM_BoxAnimator zeroHeight;
  // A written height of 0 differs from a missing one, which would make all 20 rows one frame and
  // paint white.
  ASSERT_EQ(zeroHeight.init("put 0"), 0);
  zeroHeight.process(out, functionArgs({&fx, &fy, &one, &one, &one, &one}), inputArgs({&strip}));
  EXPECT_EQ(pixelsOf(out), std::vector<uint32_t>(64, 0u));
}

}  // namespace
