/*
 * Tests VLM_BoxSprite from its mode word to the pixels it leaves. The blit tests run init and
 * process, then make the same picture by calling the expected surface member directly. The warp
 * tests go down a chain: a restatement written here checks waveWarp, and waveWarpPlain then serves
 * as the model for the separate tiers, also when source and output share pixels. Pictures come
 * from a seeded pattern, so two surfaces filled with one seed start out identical. The warp tests
 * that draw from a full frame call resetSharedState before they do so.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "boxes/procedural/VLM_BoxSprite.h"
#include "support/kernel_tiers.h"
#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

// Steps a linear congruential generator once per pixel and keeps its upper 24 bits, so the top
// byte of a pixel stays 0. With holes, a pixel turns black when the top four bits of the state are
// 0, about one in sixteen, which gives the blits transparent spots to handle.
void fillPattern(VLM_Surface& surface, uint32_t seed, bool withHoles) {
  for (int64_t i = 0; i < surface.pixelCount(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    surface.pixels[i] = withHoles && (seed >> 28) == 0 ? 0u : (seed >> 8) & 0xFFFFFFu;
  }
}

TEST(SpriteBox, ModeWordsAreExactKeywords) {
  struct Case {
    const char* params;
    int32_t result;
    int32_t mode;
  };
  const Case cases[] = {{"put", 0, VLM_BoxSprite::kPut},        {" add more", 0, VLM_BoxSprite::kAdd},
                        {"sub", 0, VLM_BoxSprite::kSub},        {"inc", 0, VLM_BoxSprite::kInc},
                        {"vague", 0, VLM_BoxSprite::kVague},    {"Put", 1, VLM_BoxSprite::kUnset},
                        {"", 1, VLM_BoxSprite::kUnset},         {"putt", 1, VLM_BoxSprite::kUnset}};
  // The word is compared whole and with its case, after leading blanks: " add more" gives add,
  // while "putt" and "Put" make init return 1 and leave the mode unset.
  for (const Case& c : cases) {
    VLM_BoxSprite box;
    EXPECT_EQ(box.init(c.params), c.result) << c.params;
    EXPECT_EQ(box.mode(), c.mode) << c.params;
  }
}

// Each mode and condition reaches the member of the blit family that the
// choice table names, with W = trunc(I * 255).
TEST(SpriteBox, PicksTheBlitMemberByModeAndExactOnes) {
  using Draw = std::function<void(VLM_Surface&, const VLM_Surface&)>;
  struct Case {
    const char* mode;
    float zoom;
    float intensity;
    Draw expected;
  };
  const int32_t x = 40;
  const int32_t y = 21;
  // Worked weights: 0.5 * 255 = 127.5 gives 127, and 0.3 * 255 = 76.5 gives 76. Put and add have
  // unweighted members for intensity 1, whereas sub and inc go through a weighted one with 255.
  // Sub also uses its zoom member at zoom 1.
  const Case cases[] = {
      {"put", 1.0f, 1.0f, [&](VLM_Surface& o, const VLM_Surface& s) { o.centerPut(s, x, y); }},
      {"put", 1.5f, 1.0f, [&](VLM_Surface& o, const VLM_Surface& s) { o.zoomPut(s, x, y, 1.5f); }},
      {"put", 1.0f, 0.5f, [&](VLM_Surface& o, const VLM_Surface& s) { o.centerPutWeighted(s, x, y, 127); }},
      {"put", 0.7f, 0.5f, [&](VLM_Surface& o, const VLM_Surface& s) { o.zoomPutWeighted(s, x, y, 0.7f, 127); }},
      {"add", 1.0f, 1.0f, [&](VLM_Surface& o, const VLM_Surface& s) { o.centerAdd(s, x, y); }},
      {"add", 2.0f, 1.0f, [&](VLM_Surface& o, const VLM_Surface& s) { o.zoomAdd(s, x, y, 2.0f); }},
      {"add", 1.0f, 0.3f, [&](VLM_Surface& o, const VLM_Surface& s) { o.centerAddWeighted(s, x, y, 76); }},
      {"add", 0.6f, 0.3f, [&](VLM_Surface& o, const VLM_Surface& s) { o.zoomAddWeighted(s, x, y, 0.6f, 76); }},
      {"sub", 1.0f, 1.0f, [&](VLM_Surface& o, const VLM_Surface& s) { o.zoomSubWeighted(s, x, y, 1.0f, 255); }},
      {"sub", 1.3f, 0.5f, [&](VLM_Surface& o, const VLM_Surface& s) { o.zoomSubWeighted(s, x, y, 1.3f, 127); }},
      {"inc", 1.0f, 1.0f, [&](VLM_Surface& o, const VLM_Surface& s) { o.centerIncWeighted(s, x, y, 255); }},
      {"inc", 1.2f, 0.5f, [&](VLM_Surface& o, const VLM_Surface& s) { o.zoomIncWeighted(s, x, y, 1.2f, 127); }},
  };
  VLM_Surface sprite(11, 7);
  fillPattern(sprite, 3, true);
  for (const Case& c : cases) {
    VLM_BoxSprite box;
    ASSERT_EQ(box.init(c.mode), 0);
    // The fractions check that the position is truncated and not rounded: 40.7 must land on x =
    // 40.
    FixedFunction fx(40.7f), fy(21.2f), zoom(c.zoom), intensity(c.intensity), on(1.0f);
    VLM_Surface out(80, 50), expected(80, 50);
    fillPattern(out, 8, false);
    // Both surfaces need the same background before drawing, because the blended modes mix the
    // sprite with what is already there.
    expected.copy(out);
    // The functions are passed by position: x, y, zoom, intensity, switch.
    box.process(out, functionArgs({&fx, &fy, &zoom, &intensity, &on}), inputArgs({&sprite}));
    c.expected(expected, sprite);
    EXPECT_EQ(pixelsOf(out), pixelsOf(expected)) << c.mode << " zoom " << c.zoom << " intensity " << c.intensity;
  }
}

TEST(SpriteBox, PutAtOneLeavesBlackSpritePixelsTransparent) {
  VLM_Surface sprite(3, 3);
  std::fill_n(sprite.pixels, 9, 0xFF0000u);
  sprite.at(1, 1) = 0;
  VLM_Surface out(10, 10);
  std::fill_n(out.pixels, 100, 0x00FF00u);
  VLM_BoxSprite box;
  box.init("put");
  FixedFunction fx(5.0f), fy(5.0f), one(1.0f);
  box.process(out, functionArgs({&fx, &fy, &one, &one, &one}), inputArgs({&sprite}));
  // x0 = trunc(5 - 1.5) = 3: columns and rows 3..5.
  EXPECT_EQ(out.at(3, 3), 0xFF0000u);
  EXPECT_EQ(out.at(5, 5), 0xFF0000u);
  // The black centre of the sprite, (1, 1), falls on 3 + 1 = 4 in both directions, and the green
  // background must show through there.
  EXPECT_EQ(out.at(4, 4), 0x00FF00u);
  // Columns 2 and 6 lie just outside the 3 x 3 sprite, so an offset or size wrong by one shows up
  // here.
  EXPECT_EQ(out.at(2, 3), 0x00FF00u);
  EXPECT_EQ(out.at(6, 5), 0x00FF00u);
}

TEST(SpriteBox, SwitchesAndAnUnsetModeDrawNothing) {
  VLM_Surface sprite(4, 4);
  std::fill_n(sprite.pixels, 16, 0xFFFFFFu);
  FixedFunction fx(5.0f), fy(5.0f), one(1.0f), zero(0.0f), negative(-0.5f);
  struct Case {
    const char* name;
    const char* mode;
    FunctionArgs functions;
    InputArgs inputs;
  };
  // Each row spoils one condition and leaves the others fit for drawing, so a failure names the
  // check that let the sprite through.
  const Case cases[] = {
      {"switch off", "put", functionArgs({&fx, &fy, &one, &one, &zero}), inputArgs({&sprite})},
      {"intensity 0", "add", functionArgs({&fx, &fy, &one, &zero, &one}), inputArgs({&sprite})},
      {"negative intensity", "put", functionArgs({&fx, &fy, &one, &negative, &one}), inputArgs({&sprite})},
      {"missing switch", "put", functionArgs({&fx, &fy, &one, &one}), inputArgs({&sprite})},
      {"missing input", "put", functionArgs({&fx, &fy, &one, &one, &one}), inputArgs({})},
      {"rejected mode", "PUT", functionArgs({&fx, &fy, &one, &one, &one}), inputArgs({&sprite})},
  };
  for (const Case& c : cases) {
    VLM_BoxSprite box;
    // The result is ignored on purpose: for "PUT" init fails, and process must then cope with an
    // unset mode.
    box.init(c.mode);
    VLM_Surface out(10, 10);
    box.process(out, c.functions, c.inputs);
    // The output was not filled beforehand, so the test counts on a new surface being black.
    EXPECT_EQ(pixelsOf(out), std::vector<uint32_t>(100, 0u)) << c.name;
  }
}

TEST(SpriteBox, IntensityAboveOneIsDrawnAsFullWeight) {
  VLM_Surface sprite(4, 4);
  std::fill_n(sprite.pixels, 16, 0x808080u);
  FixedFunction fx(5.0f), fy(5.0f), zoom(1.5f), bright(3.0f), on(1.0f);
  VLM_BoxSprite box;
  box.init("put");
  VLM_Surface out(10, 10), expected(10, 10);
  box.process(out, functionArgs({&fx, &fy, &zoom, &bright, &on}), inputArgs({&sprite}));
  // 3.0 * 255 would be 765, so the weight has to be limited to 255. The expected picture comes
  // from the weighted member at full weight and not from zoomPut, which belongs to an intensity of
  // exactly 1.
  expected.zoomPutWeighted(sprite, 5, 5, 1.5f, 255);
  EXPECT_EQ(pixelsOf(out), pixelsOf(expected));
}

// Plain restatement of the wave warp, with the rotated coordinates computed
// from the row and column numbers instead of accumulated.
void referenceWaveWarp(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle) {
  int8_t wave[256];
  // The cast drops the fraction, so the peak at i = 64 is 126 and not 127. After the shift by 3
  // further down, displacements run from -16 to 15 pixels.
  for (int i = 0; i < 256; ++i) wave[i] = static_cast<int8_t>(static_cast<int>(127 * std::sin(i * 6.283 / 256)));
  // The strength in 16.16 fixed point, times ten: 0.5 gives 327680, which is 5.0. The later shifts
  // by 16 take this scale off again.
  const auto a = static_cast<int32_t>(intensity * 655360.0);
  const double theta = intensity * 3.14;
  // These offsets shift the phase of the two waves with the strength. They are subtracted after
  // the multiplication by a, so they carry the same 16.16 scale.
  const auto p = static_cast<int32_t>(256.0 * a - 256.0 * a * std::cos(theta));
  const auto q = static_cast<int32_t>(128.0 * a - 128.0 * a * std::sin(theta));
  const double kc = 512 * std::cos(static_cast<double>(angle));
  // The sine passes through single precision while the cosine stays double. Pixels are compared
  // exactly, so this rounding is part of the result and both terms must keep their types.
  const float ks = static_cast<float>(512 * std::sin(static_cast<double>(angle)));
  const auto u0 = static_cast<int64_t>(4096 * kc);
  const auto v0 = static_cast<int64_t>(4096 * static_cast<double>(ks));
  // Steps per row (dur, dvr) and per column (duc, dvc). 512 column steps of 8 make 4096, the scale
  // of u0, so across 512 columns u goes from the cosine of the angle to that of a point about a
  // quarter turn on.
  const auto dur = static_cast<int64_t>((512 * std::cos(angle + 4.71) - kc) * 8);
  const auto dvr = static_cast<int64_t>((512 * std::sin(angle + 4.71) - ks) * 8);
  const auto duc = static_cast<int64_t>((512 * std::cos(angle + 1.57) - kc) * 8);
  const auto dvc = static_cast<int64_t>((512 * std::sin(angle + 1.57) - ks) * 8);
  for (int32_t r = 0; r < out.height; ++r) {
    for (int32_t c = 0; c < out.width; ++c) {
      // Row 0 already includes one row step, hence r + 1. The sum is formed in 64 bits and then
      // cut to the low 32, which gives the same value as a 32-bit accumulator that wraps around.
      const auto u = static_cast<int32_t>(static_cast<uint32_t>(u0 + (r + 1) * dur + c * duc));
      const auto v = static_cast<int32_t>(static_cast<uint32_t>(v0 + (r + 1) * dvr + c * dvc));
      const auto iy = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v >> 12) * a - q));
      const auto ix = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(u >> 12) * a - p));
      const int32_t dy = wave[(iy >> 16) & 255] >> 3;
      const int32_t dx = wave[(ix >> 16) & 255] >> 3;
      // The masks wrap reads around a 512 x 256 source, for negative positions too: column 0
      // displaced by -16 reads column 496. Another source size would break this indexing.
      out.at(c, r) = source.at((c + dx) & 511, (r + dy) & 255);
    }
  }
}

TEST(SpriteBox, VagueWarpMatchesItsPlainRestatement) {
  resetSharedState();
  VLM_Surface source(512, 256);
  fillPattern(source, 17, false);
  for (const auto& [intensity, angle] : {std::pair{0.5f, 0.3f}, std::pair{1.0f, -2.0f}, std::pair{0.07f, 5.5f}}) {
    VLM_Surface out(512, 256), expected(512, 256);
    // Called without a tier, so this checks whichever warp the box picks by default.
    VLM_BoxSprite::waveWarp(out, source, intensity, angle);
    referenceWaveWarp(expected, source, intensity, angle);
    EXPECT_EQ(pixelsOf(out), pixelsOf(expected)) << intensity << " " << angle;
  }
}

TEST(SpriteBox, EveryVagueWarpTierDrawsWhatThePlainLoopDraws) {
  resetSharedState();
  VLM_Surface source(512, 256);
  fillPattern(source, 29, false);
  // Widths with and without a remainder of four columns, an output larger
  // than the source; strengths up to the out-of-range conversion; angles in
  // every quarter, so both column steps take both signs.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {3, 2}, {5, 7}, {512, 256}, {601, 300}};
  // By the formulas of the restatement above, 37 still gives a strength that fits 32 bits, but its
  // phase offsets do not. 5000 * 655360 is about 3.3e9, so there the strength itself is already
  // too large.
  const std::pair<float, float> settings[] = {{0.5f, 0.3f},   {1.0f, -2.0f},   {0.07f, 5.5f},  {-0.8f, 100.0f},
                                              {37.0f, 1.0f},  {5000.0f, 0.1f}, {1.0e9f, 3.0f}, {NAN, NAN},
                                              {0.6f, 0.8f},   {0.6f, 2.4f},    {0.6f, 3.9f},   {0.6f, 5.3f}};
  const TierSkips skipped = forEveryTier(waveWarpPixelsTiers(), [&](WaveWarpEntry warp, const char* tier) {
    for (const auto& [width, height] : sizes) {
      for (const auto& [intensity, angle] : settings) {
        VLM_Surface plain(width, height), fast(width, height);
        VLM_BoxSprite::waveWarpPlain(plain, source, intensity, angle);
        // The same entry point as the default call, with the pixel loop handed in, so the set-up
        // around that loop is tested as well.
        VLM_BoxSprite::waveWarp(fast, source, intensity, angle, warp);
        EXPECT_EQ(pixelsOf(fast), pixelsOf(plain))
            << width << "x" << height << " " << intensity << " " << angle << ", " << tier;
      }
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

// Warped in place (or onto other rows of its own source), later pixels read
// earlier ones already rewritten; the fast path must see exactly the same
// partly warped picture.
TEST(SpriteBox, EveryVagueWarpTierInPlaceDrawsWhatThePlainLoopDraws) {
  resetSharedState();
  const TierSkips skipped = forEveryTier(waveWarpPixelsTiers(), [&](WaveWarpEntry warp, const char* tier) {
    for (const auto& [intensity, angle] : {std::pair{0.6f, 0.8f}, std::pair{1.0f, -2.0f}, std::pair{0.3f, 4.0f}}) {
      // Two separate pictures from one seed are needed, since each run overwrites its own source.
      VLM_Surface plain(512, 256), fast(512, 256);
      fillPattern(plain, 41, false);
      fillPattern(fast, 41, false);
      VLM_BoxSprite::waveWarpPlain(plain, plain, intensity, angle);
      VLM_BoxSprite::waveWarp(fast, fast, intensity, angle, warp);
      EXPECT_EQ(pixelsOf(fast), pixelsOf(plain)) << intensity << " " << angle << ", " << tier;
      // The output two rows down the picture its source is the top of: a
      // pixel displaced two rows up reads the row being drawn.
      VLM_Surface plainPicture(512, 300), fastPicture(512, 300);
      fillPattern(plainPicture, 43, false);
      fillPattern(fastPicture, 43, false);
      // Views onto rows of one picture, so source and output share storage. Each variant has a
      // picture of its own, or the second run would start from the first one's result.
      VLM_Surface plainSource, plainOut, fastSource, fastOut;
      plainSource.setView(plainPicture, 0, 256);
      plainOut.setView(plainPicture, 2, 256);
      fastSource.setView(fastPicture, 0, 256);
      fastOut.setView(fastPicture, 2, 256);
      VLM_BoxSprite::waveWarpPlain(plainOut, plainSource, intensity, angle);
      VLM_BoxSprite::waveWarp(fastOut, fastSource, intensity, angle, warp);
      // Compares the whole 300 rows and not just the output view, so a write outside rows 2 to 257
      // is noticed too.
      EXPECT_EQ(pixelsOf(fastPicture), pixelsOf(plainPicture))
          << "overlapping " << intensity << " " << angle << ", " << tier;
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

TEST(SpriteBox, VagueWithoutStrengthIsAPlainWrappedCopy) {
  resetSharedState();
  VLM_Surface source(512, 256);
  fillPattern(source, 23, false);
  VLM_BoxSprite box;
  ASSERT_EQ(box.init("vague"), 0);
  FixedFunction unused(0.0f), angle(1.2f), tiny(1.0e-6f), on(1.0f);  // A = trunc(0.655) = 0
  VLM_Surface out(512, 256);
  // In this mode the third function is the angle and the fourth the strength; the first two are
  // placeholders. With a strength of 0 the wave index stays 0, and wave entry 0 displaces nothing.
  box.process(out, functionArgs({&unused, &unused, &angle, &tiny, &on}), inputArgs({&source}));
  EXPECT_EQ(pixelsOf(out), pixelsOf(source));
  // A smaller output takes the source's top-left corner.
  VLM_Surface small(40, 30);
  box.process(small, functionArgs({&unused, &unused, &angle, &tiny, &on}), inputArgs({&source}));
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(small.at(x, y), source.at(x, y));
  }
}

TEST(SpriteBox, VagueDrawsNothingFromASourceThatIsNotAFrame) {
  VLM_Surface source(256, 256);
  fillPattern(source, 2, false);
  VLM_Surface out(512, 256);
  // The warp wraps columns at 512, twice the width of this source, so it has to refuse the picture
  // before it reads a pixel.
  VLM_BoxSprite::waveWarp(out, source, 0.5f, 0.5f);
  EXPECT_EQ(pixelsOf(out), std::vector<uint32_t>(512 * 256, 0u));
}

}  // namespace
