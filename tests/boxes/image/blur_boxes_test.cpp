/*
 * Checks the X, Y and radial blur boxes with pictures whose results can be worked out by hand or
 * compared with a second run. The X and Y passes work in place: a channel becomes (own * weight +
 * neighbour * weight) >> 16, capped at 255, where the neighbour to the left or above is already
 * blurred, so one value can run across the picture. Most tests call the static passes with a plain
 * number. The others go through process(), which takes its numbers and switches from functions and
 * leaves the surface alone unless the switches are on and it is 512x256.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "boxes/image/VLM_BoxRadialBlur.h"
#include "boxes/image/VLM_BoxXBlur.h"
#include "boxes/image/VLM_BoxYBlur.h"
#include "raster/pixel.h"
#include "support/busy_pictures.h"
#include "support/test_support.h"

namespace {

std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

void fillWith(VLM_Surface& surface, uint32_t value) { std::fill_n(surface.pixels, surface.pixelCount(), value); }

// The fixed seed matters: tests that compare two surfaces need both to start from the same
// picture.
void fillPattern(VLM_Surface& surface) { fillBusy(surface, 77u); }

uint32_t grey(uint32_t v) { return makePixel(v, v, v); }

TEST(XBlurBox, SharpnessOneOnWhiteBlackensColumnZeroAndTakesOneStepOffTheRest) {
  VLM_Surface out(512, 256);
  fillWith(out, 0xFFFFFFu);
  FixedFunction sharpness(1.0f), on(1.0f);
  VLM_BoxXBlur box;
  // The value comes first, then the two switches, which must both be on for the pass to run.
  box.process(out, functionArgs({&sharpness, &on, &on}), inputArgs({}));
  for (int32_t y : {0, 100, 255}) {
    EXPECT_EQ(out.at(0, y), 0u);
    // Weight 65535 is just short of 65536, so even full sharpness loses a step: 255 * 65535 >> 16
    // = 254.
    for (int32_t x = 1; x < 512; ++x) ASSERT_EQ(out.at(x, y), grey(254)) << x << ", " << y;
  }
}

TEST(XBlurBox, HalfSharpnessOnWhiteRisesFromBlackTowardWhite) {
  VLM_Surface out(512, 256);
  fillWith(out, 0xFFFFFFu);
  VLM_BoxXBlur::horizontalBlurPass(out, 0.5f);
  // Weights 32767 each: 255 * 32767 >> 16 = 127, then 382 * 32767 >> 16 = 190.
  EXPECT_EQ(out.at(0, 7), 0u);
  EXPECT_EQ(out.at(1, 7), grey(127));
  EXPECT_EQ(out.at(2, 7), grey(190));
  // One channel is enough, as the picture stays grey.
  for (int32_t x = 2; x < 512; ++x) ASSERT_GE(out.at(x, 7) & 0xFF, out.at(x - 1, 7) & 0xFF);
  // From below, (v + 255) * 32767 >> 16 settles at 253 (254 itself would hold).
  EXPECT_EQ(out.at(511, 7), grey(253));
}

// Sharpness is not clamped here, unlike the Y strength in Uniform mode: 3 * 65535 = 196605 for the
// pixel itself leaves 65535 - 196605 = -131070 for its left neighbour.
TEST(XBlurBox, SharpnessOutsideZeroToOneSaturatesThroughTheNegativeWeight) {
  VLM_Surface out(512, 256);
  fillWith(out, grey(10));
  VLM_BoxXBlur::horizontalBlurPass(out, 3.0f);
  // wLeft is negative: column 1 has 10 * 196605 >> 16 = 29 (left is black),
  // column 2 sums 29 * -131070 + 10 * 196605 < 0, read unsigned: saturated.
  EXPECT_EQ(out.at(1, 0), grey(29));
  EXPECT_EQ(out.at(2, 0), grey(255));
}

TEST(YBlurBox, UniformModeAtZeroBlackensRowZeroAndDarkensOneStep) {
  VLM_Surface out(512, 256);
  fillPattern(out);
  // The pass overwrites its input, so the old pixels have to be kept first.
  const std::vector<uint32_t> before = pixelsOf(out);
  VLM_BoxYBlur::verticalBlurPass(out, 0.0f, VLM_BoxYBlur::Mode::Uniform);
  for (int32_t x = 0; x < 512; ++x) ASSERT_EQ(out.at(x, 0), 0u);
  for (int64_t i = 512; i < out.pixelCount(); ++i) {
    const uint32_t old = before[static_cast<size_t>(i)];
    // For v from 1 to 255, v * 65535 >> 16 is v - 1 (200 gives 199), while 0 stays 0, hence the
    // max.
    const uint32_t expected = makePixel(std::max<int>(redOf(old) - 1, 0), std::max<int>(greenOf(old) - 1, 0),
                                        std::max<int>(blueOf(old) - 1, 0));
    ASSERT_EQ(out.pixels[i], expected) << i;
  }
}

TEST(YBlurBox, UniformModeAtOneSmearsTheBlackTopRowOverTheWholePicture) {
  // wCur = 255 and wUp = 65279: below a black pixel, even white gives
  // 255 * 255 >> 16 = 0, so the black row 0 runs down every column.
  VLM_Surface out(512, 256);
  fillWith(out, 0xFFFFFFu);
  VLM_BoxYBlur::verticalBlurPass(out, 1.0f, VLM_BoxYBlur::Mode::Uniform);
  EXPECT_EQ(pixelsOf(out), std::vector<uint32_t>(512 * 256, 0u));
  // Clamped: a strength of 4 behaves as 1.
  VLM_Surface clamped(512, 256);
  fillPattern(clamped);
  VLM_Surface atOne(512, 256);
  fillPattern(atOne);
  VLM_BoxYBlur::verticalBlurPass(clamped, 4.0f, VLM_BoxYBlur::Mode::Uniform);
  VLM_BoxYBlur::verticalBlurPass(atOne, 1.0f, VLM_BoxYBlur::Mode::Uniform);
  EXPECT_EQ(pixelsOf(clamped), pixelsOf(atOne));
}

TEST(YBlurBox, BrighteningModeCarriesThreePercentOfALonePixelDownward) {
  VLM_Surface out(512, 256);
  // Relies on a new surface being black, so that whatever shows up elsewhere came from this pixel.
  out.at(100, 10) = 0xFFFFFFu;
  VLM_BoxYBlur::verticalBlurPass(out, 0.0f, VLM_BoxYBlur::Mode::Brightening);
  EXPECT_EQ(out.at(100, 10), grey(254));
  EXPECT_EQ(out.at(100, 11), grey(7));  // 254 * trunc(0.03 * 65535) >> 16
  // The tail ends after one row, since 7 * 1966 >> 16 = 0.
  for (int32_t y = 12; y < 256; ++y) ASSERT_EQ(out.at(100, y), 0u) << y;
  EXPECT_EQ(out.at(100, 9), 0u);
  EXPECT_EQ(out.at(101, 10), 0u);
}

TEST(YBlurBox, BrighteningModeAtHalfStrengthWeighsColumnsByTheirDistanceFromTheMiddle) {
  VLM_Surface out(512, 256);
  fillWith(out, grey(100));
  VLM_BoxYBlur::verticalBlurPass(out, 0.5f, VLM_BoxYBlur::Mode::Brightening);
  // Column 256: e = 0.9^8, wCur = 28210, wUp = 39290.
  EXPECT_EQ(out.at(256, 1), grey(43));  // 100 * 28210 >> 16, the black row above
  // Row 1 is already rewritten when row 2 reads it; blending with its old 100 would give 102
  // instead.
  EXPECT_EQ(out.at(256, 2), grey(68));  // (100 * 28210 + 43 * 39290) >> 16
  // Edge columns: wCur = 0, a pure smear of the black row 0.
  for (int32_t y = 0; y < 256; ++y) {
    ASSERT_EQ(out.at(0, y), 0u) << y;
    ASSERT_EQ(out.at(511, y), 0u) << y;
  }
}

TEST(YBlurBox, ModeComesFromTheNumberInTheParameters) {
  struct Case {
    const char* params;
    VLM_BoxYBlur::Mode mode;
  };
  // Leading blanks are skipped, a number other than 0 selects Brightening, and text without a
  // number counts as 0.
  const Case cases[] = {{"0", VLM_BoxYBlur::Mode::Uniform},
                        {" 1", VLM_BoxYBlur::Mode::Brightening},
                        {"7", VLM_BoxYBlur::Mode::Brightening},
                        {"", VLM_BoxYBlur::Mode::Uniform},
                        {"abc", VLM_BoxYBlur::Mode::Uniform}};
  for (const Case& c : cases) {
    // A fresh box for each case keeps an earlier mode from carrying over.
    VLM_BoxYBlur box;
    EXPECT_EQ(box.init(c.params), 0) << c.params;
    EXPECT_EQ(box.mode(), c.mode) << c.params;
  }
}

TEST(RadialBlurBox, TruncatesTheCentreFunctionsAndLeavesTheClampingToTheBlur) {
  FixedFunction cx(100.9f), cy(-3.7f), on(1.0f);
  VLM_Surface viaBox(512, 256), direct(512, 256);
  fillPattern(viaBox);
  fillPattern(direct);
  VLM_BoxRadialBlur box;
  box.process(viaBox, functionArgs({&cx, &cy, &on, &on}), inputArgs({}));
  // 100.9 must become 100, not 101. -3.7 becomes -3, which the blur itself has to raise to 2 for
  // the pictures to match.
  direct.radialBlur(100, 2);
  EXPECT_EQ(pixelsOf(viaBox), pixelsOf(direct));
}

TEST(BlurBoxes, SwitchesAndFrameSizeGateEveryBox) {
  FixedFunction value(0.5f), on(1.0f), off(0.0f);
  VLM_BoxXBlur xBlur;
  VLM_BoxYBlur yBlur;
  VLM_BoxRadialBlur radial;
  struct Case {
    const char* name;
    VLM_Box* box;
    FunctionArgs functions;
    int32_t width, height;
  };
  // Each row breaks one condition and keeps the others met, so a failure points at a single gate.
  // A switch that is not supplied counts as off, and a larger surface is refused just like a
  // smaller one.
  const Case cases[] = {
      {"x blur, first switch off", &xBlur, functionArgs({&value, &off, &on}), 512, 256},
      {"x blur, second switch missing", &xBlur, functionArgs({&value, &on}), 512, 256},
      {"x blur, smaller surface", &xBlur, functionArgs({&value, &on, &on}), 256, 256},
      {"x blur, larger surface", &xBlur, functionArgs({&value, &on, &on}), 512, 512},
      {"y blur, second switch off", &yBlur, functionArgs({&value, &on, &off}), 512, 256},
      {"y blur, narrow surface", &yBlur, functionArgs({&value, &on, &on}), 100, 256},
      {"radial, switch off", &radial, functionArgs({&value, &value, &on, &off}), 512, 256},
      {"radial, short surface", &radial, functionArgs({&value, &value, &on, &on}), 512, 100},
  };
  for (const Case& c : cases) {
    VLM_Surface out(c.width, c.height);
    fillPattern(out);
    // The busy picture makes a blur that runs by mistake visible, because even its first column or
    // row would turn black.
    const std::vector<uint32_t> before = pixelsOf(out);
    c.box->process(out, c.functions, inputArgs({}));
    EXPECT_EQ(pixelsOf(out), before) << c.name;
  }
}

}  // namespace
