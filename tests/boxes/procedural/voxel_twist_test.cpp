/*
 * Checks the twisted column that VLM_BoxVoxelTwist draws into a 512 x 256 output from a height map
 * and a texture. The first tests pin down the parts, from the cosine table through single samples
 * to one drawn span, and the next ones run whole frames through process and a script. The tier
 * tests take renderPlain as the reference and demand the same pixels from the row kernels handed
 * to render. Surfaces to be compared must start from the same fill, because the pixels left
 * undrawn are compared too.
 */
#include "boxes/procedural/VLM_BoxVoxelTwist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boxes/procedural/twist_spans/twist_spans_setup.h"
#include "procedural_test_support.h"
#include "support/busy_pictures.h"
#include "support/instruction_levels.h"
#include "support/kernel_tiers.h"

using Sample = VLM_BoxVoxelTwist::Sample;

namespace {

// Marks pixels nobody has drawn. A test that counts these cannot tell a drawn pixel of exactly
// this colour from an untouched one, so expected colours must differ from it.
constexpr uint32_t kSentinel = 0x123456u;

void fillSentinel(VLM_Surface& surface) { std::fill(surface.pixels, surface.pixels + surface.pixelCount(), kSentinel); }

// A fixed-seed generator for test data.
// "" when both surfaces hold the same pixels, else where they first differ.
std::string firstDifference(const VLM_Surface& a, const VLM_Surface& b) {
  // Walks by the size of a alone, so b must hold at least as many pixels. With a width of 512, k =
  // 1030 is reported as pixel (6, 2).
  for (int64_t k = 0; k < a.pixelCount(); ++k) {
    if (a.pixels[k] != b.pixels[k]) {
      return "pixel (" + std::to_string(k % a.width) + ", " + std::to_string(k / a.width) + "): " +
             std::to_string(a.pixels[k]) + " vs " + std::to_string(b.pixels[k]);
    }
  }
  return "";
}

}  // namespace

TEST(VoxelTwist, CosineTableWrapsEvery6383Thousandths) {
  VLM_BoxVoxelTwist box;
  box.buildTables();
  // -0.52358 * 65536 / 6.383 is about -5375.8; cut toward zero to -5375 and wrapped by 65536 it
  // gives 60161.
  const int32_t index = VLM_BoxVoxelTwist::cosineIndex(-0.5235833525657654);
  EXPECT_EQ(index, 60161);
  // The cosine of 6.383 - 0.524, not of -0.524.
  EXPECT_NEAR(box.cosineEntry(index), std::cos(60161 * 6.383 / 65536.0), 1e-6);
  // The table's period is about 0.1 longer than a true turn, so the wrap shifts the angle: the
  // entry is near 0.911, where the cosine of -0.524 would be 0.866.
  EXPECT_NEAR(box.cosineEntry(index), 0.9107, 1e-3);
  EXPECT_EQ(box.cosineEntry(0), 1.0f);
  EXPECT_EQ(box.leftSweep().size(), 1u + 53u);
  EXPECT_EQ(box.rightSweep().size(), 1u + 53u);
}

TEST(VoxelTwist, FlatMapKeepsUpwardNormalsAndTheBareRadius) {
  VLM_BoxVoxelTwist box;
  box.buildTables();  // all-zero height map
  // The first texel, the end of the first row, one from the middle and the last, so the borders of
  // the 256 x 256 map are covered as well.
  for (const int32_t idx : {0, 255, 40000, 65535}) {
    const float* n = box.normalAt(idx);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_EQ(n[2], 1.0f);
  }
  const VLM_BoxVoxelTwist::SweepAngle angle = box.sweepAngle(0.3f);
  const double g = 1.25;
  const Sample sample = box.sampleColumn(angle, 10, g, 300, 7);
  // Heights of zero add nothing to the radius, so the column is 64 * g * cosine around the
  // output's middle, 256, cut to a whole pixel.
  EXPECT_EQ(sample.x, static_cast<int32_t>(g * angle.cosine * 64.0 + 256.0));
  // Rows repeat every 256: row 300 reads row 44, whose first texel is number 11264.
  EXPECT_EQ(sample.rowBase, (300 & 255) * 256);
  // 256 * 0.3 * 0.3183 is 24.4, cut to 24 before the offset of 7 is added, so u is 31.
  EXPECT_EQ(sample.u, 7 + static_cast<int32_t>(256.0 * 0.3f * 0.31831927423205475));
}

TEST(VoxelTwist, SpanTable) {
  // Texel (row 5, column c) is c * 0x010101 + 0x000100.
  VLM_Surface texture(256, 256);
  // Every row but row 5 gets a colour that no case expects, so a span reading the wrong row shows
  // up.
  for (int32_t k = 0; k < 256 * 256; ++k) texture.pixels[k] = 0x777777u;
  for (int32_t c = 0; c < 256; ++c) texture.at(c, 5) = static_cast<uint32_t>(c) * 0x010101u + 0x000100u;
  const int32_t row5 = 5 * 256;
  struct Case {
    const char* name;
    Sample a, b;
    int32_t firstColumn;
    std::vector<uint32_t> expected;  // from firstColumn on
  };
  // A light of 256 leaves a texel as it is. In the second case the light grows by 32 per column:
  // at column 1, 200 * 32 / 256 = 25 and 201 * 32 / 256 = 25.1, both cut to 0x19, which is why
  // green does not stand out. In the third, 200 * 512 / 256 = 400 is held at 255. The right end is
  // left out: from 90 to 100, the last column drawn is 99.
  const Case cases[] = {
      {"right to left starts from the sample at 90",
       {100, 256, 10, row5},
       {90, 256, 0, row5},
       90,
       {0x000100u, 0x010201u, 0x020302u, 0x030403u, 0x040504u, 0x050605u, 0x060706u, 0x070807u, 0x080908u,
        0x090A09u}},
      {"light 0 to 256 over 8 columns",
       {0, 0, 200, row5},
       {8, 256, 200, row5},
       0,
       // texel (200, 201, 200) scaled by k / 8
       {0x000000u, 0x191919u, 0x323232u, 0x4B4B4Bu, 0x646464u, 0x7D7D7Du, 0x969696u, 0xAFAFAFu}},
      {"light 512 saturates", {20, 512, 200, row5}, {22, 512, 201, row5}, 20, {0xFFFFFFu, 0xFFFFFFu}},
  };
  for (const Case& c : cases) {
    VLM_Surface out(512, 256);
    fillSentinel(out);
    VLM_BoxVoxelTwist::drawSpan(out, texture.pixels, 3, c.a, c.b);
    const int32_t end = c.firstColumn + static_cast<int32_t>(c.expected.size());
    for (int32_t x = c.firstColumn; x < end; ++x) {
      EXPECT_EQ(out.at(x, 3), c.expected[static_cast<size_t>(x - c.firstColumn)]) << c.name << ", column " << x;
    }
    // Counting over the whole surface catches pixels written outside the span, which the loop
    // above does not look at.
    int64_t written = 0;
    for (int64_t k = 0; k < out.pixelCount(); ++k) written += out.pixels[k] != kSentinel;
    EXPECT_EQ(written, end - c.firstColumn) << c.name;
  }
  // With both ends in one column the width is 0: there is nothing to draw and no step per column
  // to divide out, so the whole surface must stay as filled.
  VLM_Surface out(512, 256);
  fillSentinel(out);
  VLM_BoxVoxelTwist::drawSpan(out, texture.pixels, 3, {50, 256, 0, row5}, {50, 300, 9, row5});
  EXPECT_EQ(std::count(out.pixels, out.pixels + out.pixelCount(), kSentinel), out.pixelCount()) << "same X";
}

TEST(VoxelTwist, DrawsOnlyTheColumnOverTheOutput) {
  VLM_BoxVoxelTwist box;
  box.buildTables();
  VLM_Surface texture(256, 256);
  procedural_test::fillBusy(texture);
  VLM_Surface out(512, 256);
  fillSentinel(out);
  FixedFunction t(1.3f);
  FixedFunction on(1.0f);
  box.process(out, functionArgs({&t, &on, &on}), inputArgs({&texture}));
  for (int32_t y = 0; y < 256; ++y) {
    ASSERT_EQ(out.at(0, y), kSentinel) << y;  // the column never reaches the edges
    ASSERT_EQ(out.at(511, y), kSentinel) << y;
    ASSERT_NE(out.at(256, y), kSentinel) << y;  // its middle is always drawn
  }
}

// Each case breaks one condition and keeps the others good, so a failure names the check that did
// not hold.
TEST(VoxelTwist, DoesNothingWithoutItsSwitchOrWithSurfacesTooSmall) {
  VLM_BoxVoxelTwist box;
  box.buildTables();
  struct Case {
    const char* name;
    int32_t outWidth, outHeight, textureWidth, textureHeight;
    float switchValue;
  };
  const Case cases[] = {
      {"switch off", 512, 256, 256, 256, 0.0f},
      {"output too small", 512, 200, 256, 256, 1.0f},
      {"texture too small", 512, 256, 256, 200, 1.0f},
  };
  for (const Case& c : cases) {
    VLM_Surface texture(c.textureWidth, c.textureHeight);
    VLM_Surface out(c.outWidth, c.outHeight);
    fillSentinel(out);
    FixedFunction t(1.3f);
    FixedFunction sw(c.switchValue);
    box.process(out, functionArgs({&t, &t, &sw}), inputArgs({&texture}));
    EXPECT_EQ(std::count(out.pixels, out.pixels + out.pixelCount(), kSentinel), out.pixelCount()) << c.name;
  }
}

TEST(VoxelTwist, RendersThroughAScriptAndRefusesAMapOfTheWrongSize) {
  TempDir dir;
  std::vector<uint32_t> map(256 * 256);
  // Tiles of 16 x 16 texels with a height of their own: row 16, column 16 gives 40 + 20 = 60, and
  // tile row 7 wraps from 280 to 24.
  for (size_t k = 0; k < map.size(); ++k) map[k] = ((k / 256 / 16) * 40 + (k % 256 / 16) * 20) & 255;
  writeJpegFile(dir.file("map.jpg"), 256, 256, map, true);
  // A readable picture as well, so that its size is what sets it apart from map.jpg.
  writeJpegFile(dir.file("big.jpg"), 512, 512, std::vector<uint32_t>(512 * 512, 40), true);
  dir.write("tex.bmp", makeBmp24(256, 256, procedural_test::busyPixels(256, 256)));
  const std::string functions = "VLM_FnctTime t 1 0 0\nVLM_FnctSin on 0 0 0 1\n";
  const std::string surfaces = "VLM_Surface tex \"tex.bmp\"\n";
  VLM_Surface frame;
  const RunResult result = procedural_test::renderFrame(
      dir, procedural_test::scriptWith("VLM_BoxVoxelTwist tw map.jpg\n", functions, surfaces, "tw OUT tex t t on\n"),
      "1.3", frame);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(procedural_test::hasVariety(frame, 30));

  VLM_Surface unused;
  const RunResult refused = procedural_test::renderFrame(
      dir, procedural_test::scriptWith("VLM_BoxVoxelTwist tw big.jpg\n", functions, surfaces, ""), "0", unused);
  // An exit status keeps the low byte only: 9999 = 39 * 256 + 15 arrives as 15.
  EXPECT_EQ(refused.exitCode, 9999 & 0xFF);
  EXPECT_NE(refused.err.find("FICHIER NON TROUVE"), std::string::npos) << refused.err;
}

// The expected value is C++ integer division, which cuts toward zero: -7 / 3 is -2, not -3.
// Divisors start at 1, so neither a zero divisor nor INT32_MIN / -1 comes up.
TEST(VoxelTwist, SpanWidthDivisionTruncatesLikeTheDivision) {
  TestRandom random(7u);
  for (int32_t n = 1; n < 512; ++n) {
    // The ends of the range, exact multiples of n and their neighbours
    // (where a reciprocal that is slightly off shows first), random values.
    std::vector<int32_t> numerators = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (const int32_t m : {1, 2, 3, 255, 256, 65535, INT32_MAX / n - 1, INT32_MAX / n}) {
      // In 64 bits, because the neighbours can leave the 32-bit range: for n = 1 and m =
      // INT32_MAX, multiple + 1 is 2^31 and is dropped below, while -multiple - 1 is INT32_MIN and
      // stays. For n = 3 and m = 2 the six values are 5, 6, 7, -7, -6 and -5.
      const int64_t multiple = int64_t{m} * n;
      for (const int64_t v : {multiple - 1, multiple, multiple + 1, -multiple - 1, -multiple, 1 - multiple}) {
        if (v >= INT32_MIN && v <= INT32_MAX) numerators.push_back(static_cast<int32_t>(v));
      }
    }
    for (int32_t k = 0; k < 64; ++k) numerators.push_back(static_cast<int32_t>(random.next()));
    for (const int32_t numerator : numerators) {
      ASSERT_EQ(twist_spans::quotientThroughDouble(numerator, n), numerator / n) << numerator << " / " << n;
    }
  }
}

TEST(VoxelTwist, EveryTierOfTheRowsDrawsWhatThePlainLoopDraws) {
  struct Map {
    const char* name;
    std::function<uint8_t(int32_t row, int32_t col, TestRandom& random)> height;
  };
  // Both ends of the height range, noise, the steepest step between neighbours, and smooth slopes.
  const Map maps[] = {
      {"flat 0", [](int32_t, int32_t, TestRandom&) { return uint8_t{0}; }},
      {"flat 255", [](int32_t, int32_t, TestRandom&) { return uint8_t{255}; }},
      {"random", [](int32_t, int32_t, TestRandom& random) { return static_cast<uint8_t>(random.next() >> 24); }},
      {"checker 0 / 255", [](int32_t row, int32_t col, TestRandom&) { return static_cast<uint8_t>(((row ^ col) & 1) * 255); }},
      {"rolling",
       [](int32_t row, int32_t col, TestRandom&) {
         // Stays between 28 and 228, so the conversion to a byte cannot overflow.
         return static_cast<uint8_t>(128.0 + 100.0 * std::sin(col * 0.1) * std::cos(row * 0.07));
       }},
  };
  // Phases with the narrowest (s = 0.4) and widest (s = 1.6) column, negative
  // and large ones.
  const float phases[] = {0.0f, 1.3f, 4.712389f, 1.570796f, -3.9f, 37.25f, 1000.5f};
  VLM_Surface textures[2] = {VLM_Surface(256, 256), VLM_Surface(256, 256)};
  procedural_test::fillBusy(textures[0], 3u);
  // One generator feeds the second texture first and the random map after it; changing that order
  // changes the heights tested.
  TestRandom random(11u);
  TierSkips skipped;
  // Spare bytes set: red then takes the top byte along.
  for (int64_t k = 0; k < textures[1].pixelCount(); ++k) textures[1].pixels[k] = random.next();
  for (const Map& map : maps) {
    std::vector<uint8_t> heights(256 * 256);
    for (int32_t row = 0; row < 256; ++row) {
      for (int32_t col = 0; col < 256; ++col) heights[static_cast<size_t>(row * 256 + col)] = map.height(row, col, random);
    }
    VLM_BoxVoxelTwist box;
    box.useHeightMap(heights);
    for (const float t : phases) {
      // Taken by reference, since the failure message works out the texture's number from its
      // address within the array.
      for (const VLM_Surface& texture : textures) {
        VLM_Surface plain(512, 256);
        // Reference and tier start from the same busy picture, so a pixel drawn by just one of
        // them shows as a difference too.
        procedural_test::fillBusy(plain, 5u);
        box.renderPlain(plain, texture.pixels, t);
        skipped = forEveryTier(twist_spans::drawTwistRowsTable(), [&](twist_spans::DrawTwistRowsEntry rows, const char* tier) {
          VLM_Surface fast(512, 256);
          procedural_test::fillBusy(fast, 5u);
          box.render(fast, texture.pixels, t, rows);
          EXPECT_EQ(firstDifference(fast, plain), "")
              << map.name << ", t = " << t << ", texture " << (&texture - textures) << ", " << tier;
        });
      }
    }
  }
  // Comes after all comparisons: the tiers that could run have been checked by then, and the skip
  // only reports the others.
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

// The kernel's plain tier states the frame as the box's renderPlain does:
// every span whole, in drawing order.
TEST(VoxelTwist, PlainTierOfTheRowsDrawsWhatRenderPlainDraws) {
  TestRandom random(13u);
  std::vector<uint8_t> heights(256 * 256);
  for (uint8_t& height : heights) height = static_cast<uint8_t>(random.next() >> 24);
  VLM_BoxVoxelTwist box;
  box.useHeightMap(heights);
  VLM_Surface texture(256, 256);
  for (int64_t k = 0; k < texture.pixelCount(); ++k) texture.pixels[k] = random.next();
  for (const float t : {0.0f, 1.3f, 4.712389f, -3.9f, 1000.5f}) {
    VLM_Surface plain(512, 256);
    VLM_Surface tier(512, 256);
    procedural_test::fillBusy(plain, 5u);
    procedural_test::fillBusy(tier, 5u);
    box.renderPlain(plain, texture.pixels, t);
    // Goes through render with the plain entry, so the preparation that render does for a kernel
    // is compared with renderPlain as well.
    box.render(tier, texture.pixels, t, twist_spans::drawTwistRowsTable().plain);
    EXPECT_EQ(firstDifference(tier, plain), "") << "t = " << t;
  }
}

// Wired as "tw OUT OUT t t on", the box reads texels from the frame it is
// drawing: each pixel must read what the plain loop reads at that moment,
// including pixels the same frame has drawn (hidden ones too).
TEST(VoxelTwist, OutputAsItsOwnTextureIsReadInThePlainOrder) {
  TestRandom random(5u);
  std::vector<uint8_t> heights(256 * 256);
  for (uint8_t& height : heights) height = static_cast<uint8_t>(random.next() >> 24);
  VLM_BoxVoxelTwist box;
  box.useHeightMap(heights);
  // The texture from the frame's first pixel, or from row 64 on.
  for (const int64_t offset : {int64_t{0}, int64_t{512 * 64}}) {
    for (const float t : {0.0f, 0.7f, 4.712389f, 37.25f}) {
      VLM_Surface plain(512, 256);
      procedural_test::fillBusy(plain, 9u);
      box.renderPlain(plain, plain.pixels + offset, t);
      // No kernel is passed to render here, so the box's own choice at each level is what gets
      // tested.
      onEveryLevel([&](const char* level) {
        // A new surface for each level: the frame is also the texture, so what an earlier run left
        // behind would change what this one reads.
        VLM_Surface fast(512, 256);
        procedural_test::fillBusy(fast, 9u);
        box.render(fast, fast.pixels + offset, t);
        EXPECT_EQ(firstDifference(fast, plain), "") << "offset " << offset << ", t = " << t << ", level " << level;
      });
    }
  }
}
