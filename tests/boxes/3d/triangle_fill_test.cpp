#include "boxes/3d/triangle_fill/triangle_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "boxes/3d/glow_line.h"
#include "boxes/3d/triangle_fill/triangle_fill_setup.h"
#include "raster/VLM_Surface.h"
#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

constexpr uint32_t kInk = 0x123456u;

// Columns [first, last] of a row holding `value`, everything else not.
void expectRowSpan(const VLM_Surface& s, int32_t y, int32_t first, int32_t last, uint32_t value) {
  for (int32_t x = 0; x < 512; ++x) {
    const bool inside = x >= first && x <= last;
    EXPECT_EQ(s.at(x, y) == value, inside) << "row " << y << " column " << x;
  }
}

int32_t rowsTouched(const VLM_Surface& s, int32_t& first, int32_t& last) {
  int32_t count = 0;
  first = -1;
  last = -1;
  for (int32_t y = 0; y < s.height; ++y) {
    bool touched = false;
    for (int32_t x = 0; x < s.width; ++x) touched = touched || s.at(x, y) != 0;
    if (!touched) continue;
    if (first < 0) first = y;
    last = y;
    ++count;
  }
  return count;
}

uint8_t grey(const VLM_Surface& s, int32_t x, int32_t y) { return static_cast<uint8_t>(s.at(x, y)); }

// One triangle through the entry point for a texture of 256 (or 512) texels
// a row.
void fillOne(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners& corners) {
  fillTexturedTriangles(texture, dst, &corners, 1);
}
void fillOneWide(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners& corners) {
  fillTexturedTrianglesWide(texture, dst, &corners, 1);
}

}  // namespace

TEST(FlatTriangle, FillsUpperPartAndMiddleRowRightOfTheLongEdge) {
  VLM_Surface s(512, 256);
  fillFlatTriangle(s, 10, 10, 20, 30, 0, 30, kInk);
  int32_t first = 0, last = 0;
  EXPECT_EQ(rowsTouched(s, first, last), 20);
  EXPECT_EQ(first, 11);  // nothing on the top corner's row
  EXPECT_EQ(last, 30);
  expectRowSpan(s, 11, 10, 11, kInk);
  expectRowSpan(s, 20, 5, 15, kInk);
  expectRowSpan(s, 30, 0, 20, kInk);  // the middle row, also the bottom corners' row
}

TEST(FlatTriangle, RowRulesAtThreeRoundedRows) {
  VLM_Surface s(512, 256);
  fillFlatTriangle(s, 10, 10, 0, 11, 20, 12, kInk);
  int32_t first = 0, last = 0;
  EXPECT_EQ(rowsTouched(s, first, last), 0);

  fillFlatTriangle(s, 10, 10, 0, 11.2f, 20, 13, kInk);
  EXPECT_EQ(rowsTouched(s, first, last), 2);
  EXPECT_EQ(first, 11);  // middle row
  EXPECT_EQ(last, 12);   // lower part
}

TEST(FlatTriangle, DegenerateAndTinyTrianglesDrawNothing) {
  VLM_Surface s(512, 256);
  int32_t first = 0, last = 0;
  fillFlatTriangle(s, 10, 10, 10.4f, 10.3f, 40, 60, kInk);  // two corners on one rounded pixel
  fillFlatTriangle(s, 10, 50, 100, 50, 200, 50, kInk);      // all corners on one height
  EXPECT_EQ(rowsTouched(s, first, last), 0);
  VLM_Surface small(256, 256);
  fillFlatTriangle(small, 10, 10, 20, 30, 0, 30, kInk);
  EXPECT_EQ(rowsTouched(small, first, last), 0);
}

TEST(FlatTriangle, ClipsToTheFrame) {
  VLM_Surface s(512, 256);
  fillFlatTriangle(s, -100, -50, 700, 100, 200, 400, kInk);
  EXPECT_EQ(s.at(0, 255), 0u);
  EXPECT_EQ(s.at(511, 100), kInk);
  EXPECT_EQ(s.at(250, 255), kInk);
}

TEST(TexturedTriangle, OneColumnSpansAreNotDrawn) {
  VLM_Surface texture(256, 256);
  texture.pixels[0] = 0;
  for (int64_t i = 0; i < texture.pixelCount(); ++i) texture.pixels[i] = 0xFF0000u | static_cast<uint32_t>(i);
  VLM_Surface flat(512, 256);
  VLM_Surface textured(512, 256);
  // Both edges round to column 10 on every row.
  fillFlatTriangle(flat, 10, 10, 10.2f, 20, 10, 30, kInk);
  fillOne(texture, textured, {10, 10, 10.2f, 20, 10, 30, 0, 0, 10, 10, 20, 20});
  int32_t first = 0, last = 0;
  EXPECT_EQ(rowsTouched(textured, first, last), 0);
  EXPECT_EQ(rowsTouched(flat, first, last), 19);
  expectRowSpan(flat, 20, 10, 10, kInk);
}

TEST(TexturedTriangle, CoordinatesBeyondTheTextureRepeatItsEdge) {
  VLM_Surface narrow(256, 256);
  VLM_Surface wide(512, 256);
  for (int64_t i = 0; i < narrow.pixelCount(); ++i) narrow.pixels[i] = static_cast<uint32_t>(i);
  for (int64_t i = 0; i < wide.pixelCount(); ++i) wide.pixels[i] = static_cast<uint32_t>(i);
  struct Case {
    bool wideTexture;
    float u;
    uint32_t expectedColumn;
  };
  const Case cases[] = {{false, 300, 255}, {true, 300, 300}, {true, 600, 511}, {false, -40, 0}};
  for (const Case& c : cases) {
    VLM_Surface out(512, 256);
    if (c.wideTexture) {
      fillOneWide(wide, out, {100, 100, 200, 120, 120, 200, c.u, 5, c.u, 5, c.u, 5});
    } else {
      fillOne(narrow, out, {100, 100, 200, 120, 120, 200, c.u, 5, c.u, 5, c.u, 5});
    }
    const uint32_t stride = c.wideTexture ? 512u : 256u;
    EXPECT_EQ(out.at(140, 130), 5u * stride + c.expectedColumn) << c.u;
  }
}

TEST(TexturedTriangle, MapsTexelsAlongTheSpan) {
  VLM_Surface wide(512, 256);
  for (int64_t i = 0; i < wide.pixelCount(); ++i) wide.pixels[i] = static_cast<uint32_t>(i);
  VLM_Surface out(512, 256);
  // Screen and texture coordinates agree: every pixel shows its own texel.
  fillOneWide(wide, out, {40.5f, 20.5f, 300.5f, 20.5f, 40.5f, 200.5f, 40.5f, 20.5f, 300.5f, 20.5f, 40.5f, 200.5f});
  for (const auto& [x, y] : {std::pair{50, 30}, std::pair{150, 100}, std::pair{45, 190}}) {
    EXPECT_EQ(out.at(x, y), static_cast<uint32_t>(y * 512 + x)) << x << "," << y;
  }
}

TEST(TexturedTriangle, RefusesSmallTexturesAndOtherFrames) {
  VLM_Surface small(128, 128);
  VLM_Surface texture(256, 256);
  for (int64_t i = 0; i < texture.pixelCount(); ++i) texture.pixels[i] = 0xFFFFFFu;
  VLM_Surface out(512, 256);
  int32_t first = 0, last = 0;
  const TexturedCorners corners{10, 10, 200, 30, 50, 200, 0, 0, 255, 0, 0, 255};
  fillOne(small, out, corners);
  fillOneWide(texture, out, corners);
  EXPECT_EQ(rowsTouched(out, first, last), 0);
  VLM_Surface other(256, 256);
  fillOne(texture, other, corners);
  EXPECT_EQ(rowsTouched(other, first, last), 0);
}

namespace {

// Random triangles of one kind, all drawn by the fast and by the plain
// filler into two frames that start from the same noise.
struct TriangleCase {
  const char* name;
  float screenMargin;   // corners up to this far beyond each frame edge
  float texelLow;       // texel coordinates from texelLow ..
  float texelHigh;      // .. to texelHigh (both widths scaled to 512)
  float spread;         // corners at most this far from the first (0: anywhere)
  bool textureIsFrame;  // the frame is its own texture
  // Non-zero: texel coordinates follow the screen corners, scaled by this
  // (negative mirrors them) and turned by up to `turn` radians either way,
  // as pieces of a picture drawn near their own places are.
  float texelPerPixel = 0.0f;
  float turn = 0.0f;
  // The first corner within two pixels of the frame's top or bottom edge.
  bool nearTopOrBottom = false;
};

struct Noise : TestRandom {
  using TestRandom::TestRandom;
  float between(float low, float high) { return low + (high - low) * static_cast<float>(next() >> 8) / 16777216.0f; }
};

using triangle_fill::TexturedTrianglesEntry;

// The tiers of the filler for a texture of this width.
const simd::KernelTable<TexturedTrianglesEntry>& tiersFor(int32_t textureWidth) {
  return textureWidth == 512 ? triangle_fill::fillTexturedTrianglesWideTable() : triangle_fill::fillTexturedTrianglesTable();
}

// The tier draws each triangle by itself, or (asList) every four as one
// list; the plain tier draws each by itself.
void expectTierMatchesPlain(const TriangleCase& c, int32_t textureWidth, TexturedTrianglesEntry tier,
                            const char* tierName, bool asList) {
  const TexturedTrianglesEntry plainTier = tiersFor(textureWidth).plain;
  Noise noise(2024u + static_cast<uint32_t>(textureWidth));
  VLM_Surface plain(512, 256);
  VLM_Surface fast(512, 256);
  VLM_Surface plainTexture(textureWidth, 256);
  VLM_Surface fastTexture(textureWidth, 256);
  for (int64_t k = 0; k < plain.pixelCount(); ++k) plain.pixels[k] = fast.pixels[k] = noise.next() & 0xFFFFFFu;
  for (int64_t k = 0; k < plainTexture.pixelCount(); ++k) {
    // Now and then a spare byte, as surfaces drawn by boxes may carry.
    const uint32_t r = noise.next();
    plainTexture.pixels[k] = fastTexture.pixels[k] = (r % 64 == 0) ? r : (r & 0xFFFFFFu);
  }
  const VLM_Surface& plainSource = c.textureIsFrame ? plain : plainTexture;
  const VLM_Surface& fastSource = c.textureIsFrame ? fast : fastTexture;
  const float texelScale = static_cast<float>(textureWidth) / 512.0f;
  std::vector<TexturedCorners> list;
  for (int32_t triangle = 0; triangle < 400; ++triangle) {
    float x[3], y[3], u[3], v[3];
    for (int32_t k = 0; k < 3; ++k) {
      if (k == 0 || c.spread == 0.0f) {
        x[k] = noise.between(-c.screenMargin, 511.0f + c.screenMargin);
        y[k] = noise.between(-c.screenMargin, 255.0f + c.screenMargin);
        if (c.nearTopOrBottom) y[k] = (noise.next() & 1) ? noise.between(-2.0f, 2.0f) : noise.between(253.0f, 257.0f);
      } else {
        x[k] = x[0] + noise.between(-c.spread, c.spread);
        y[k] = y[0] + noise.between(-c.spread, c.spread);
      }
      u[k] = noise.between(c.texelLow, c.texelHigh) * texelScale;
      v[k] = noise.between(c.texelLow, c.texelHigh) * 0.5f;
    }
    if (c.texelPerPixel != 0.0f) {
      const float angle = noise.between(-c.turn, c.turn);
      const float cosine = std::cos(angle) * c.texelPerPixel;
      const float sine = std::sin(angle) * c.texelPerPixel;
      const float uShift = noise.between(-8.0f, 8.0f);
      const float vShift = noise.between(-8.0f, 8.0f);
      for (int32_t k = 0; k < 3; ++k) {
        u[k] = (cosine * x[k] - sine * y[k] + uShift) * texelScale;
        v[k] = sine * x[k] + cosine * y[k] + vShift;
      }
    }
    // Every fourth triangle has whole-pixel corners, so that edges and spans
    // land exactly on pixel and texel boundaries.
    if (triangle % 4 == 3) {
      for (int32_t k = 0; k < 3; ++k) {
        x[k] = static_cast<float>(static_cast<int32_t>(x[k])) + 0.5f;
        y[k] = static_cast<float>(static_cast<int32_t>(y[k])) + 0.5f;
      }
    }
    const TexturedCorners corners{x[0], y[0], x[1], y[1], x[2], y[2], u[0], v[0], u[1], v[1], u[2], v[2]};
    plainTier(plainSource, plain, &corners, 1);
    if (asList) {
      list.push_back(corners);
      if (triangle % 4 == 3) {
        tier(fastSource, fast, list.data(), static_cast<int32_t>(list.size()));
        list.clear();
      }
    } else {
      tier(fastSource, fast, &corners, 1);
    }
    // Checked after every few triangles, before later ones paint over a
    // wrong pixel.
    if (triangle % 4 == 3 &&
        std::memcmp(plain.pixels, fast.pixels, static_cast<size_t>(plain.pixelCount()) * sizeof(uint32_t)) != 0) {
      int64_t k = 0;
      while (plain.pixels[k] == fast.pixels[k]) ++k;
      FAIL() << c.name << ", texture width " << textureWidth << ", " << tierName << (asList ? ", as a list" : "")
             << ": triangle " << triangle
             << ", first different pixel (" << k % 512 << ", " << k / 512 << ")";
    }
  }
}

}  // namespace

TEST(TexturedTriangle, EveryTierGivesThePlainPixels) {
  const TriangleCase cases[] = {
      // Inside the frame and the texture: the unclamped runs.
      {"inside", 0.0f, 0.5f, 511.5f, 0.0f, false},
      // Corners beyond the frame: clipped rows and columns, long spans.
      {"clipped", 150.0f, 0.5f, 511.5f, 0.0f, false},
      {"far beyond", 3000.0f, 0.5f, 511.5f, 0.0f, false},
      // Texel coordinates across the texture's edges: clamped runs, and runs
      // that only just stay inside.
      {"across the texture edges", 40.0f, -60.0f, 580.0f, 0.0f, false},
      {"on the texture edges", 40.0f, 511.0f, 512.5f, 0.0f, false},
      // Coordinates whose 16.16 values wrap around.
      {"wrapping coordinates", 40.0f, -70000.0f, 70000.0f, 0.0f, false},
      // Small and thin triangles: one-column spans, rejected corners.
      {"small", 20.0f, 0.5f, 511.5f, 6.0f, false},
      // The frame as its own texture: texels written earlier in a span are
      // read again later in it.
      {"frame as texture", 60.0f, -20.0f, 530.0f, 0.0f, true},
      // Texels that follow the pixels nearly one to one: runs read through
      // a window of contiguous texels, in one texel row or two, up to the
      // texture's last texels and its edges.
      {"one texel per pixel", 0.0f, 0.0f, 0.0f, 30.0f, false, 1.0f, 0.0f},
      {"slightly magnified and turned", 0.0f, 0.0f, 0.0f, 40.0f, false, 0.97f, 0.05f},
      {"slightly shrunk and turned", 10.0f, 0.0f, 0.0f, 0.0f, false, 1.04f, 0.3f},
      {"mirrored", 10.0f, 0.0f, 0.0f, 40.0f, false, -1.0f, 0.2f},
      {"turned a quarter", 0.0f, 0.0f, 0.0f, 0.0f, false, 0.9f, 1.7f},
      // Steep turns, where a group's texels lie in many rows; small pieces
      // with texels beyond the texture, some across the frame's edges.
      {"turned steeply", 20.0f, 0.0f, 0.0f, 30.0f, false, 1.0f, 0.8f},
      {"small, some across the frame edges", 4.0f, -10.0f, 530.0f, 5.0f, false},
      // Pieces hugging the frame's edges, whose middle rows fall on or just
      // outside its first and last rows.
      {"hugging the frame edges", 0.0f, 0.0f, 0.0f, 4.0f, false, 1.0f, 0.4f, true},
      // Shrunk pieces: runs whose texels spread over more than sixteen
      // columns, or many rows.
      {"shrunk and turned", 20.0f, 0.0f, 0.0f, 60.0f, false, 1.6f, 0.6f},
  };
  std::string skips;
  for (const int32_t width : {256, 512}) {
    const TierSkips skipped = forEveryTier(tiersFor(width), [&](TexturedTrianglesEntry tier, const char* name) {
      for (const TriangleCase& c : cases) {
        for (const bool asList : {false, true}) expectTierMatchesPlain(c, width, tier, name, asList);
      }
    });
    if (!skipped.names.empty()) skips += "texture width " + std::to_string(width) + ": " + skipped.message() + ". ";
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}

TEST(TexturedTriangle, RunEndingOnTheTexturesRightEdgeIsClamped) {
  // The middle row runs 256 columns from u = 0 to u = TW - 0.5: its last
  // pixel lands exactly on u = TW, one texel past the last column, which
  // only the clamp keeps in the row. Texel (column, row) holds row * 1000 +
  // column + 1.
  std::string skips;
  for (const int32_t width : {256, 512}) {
    VLM_Surface texture(width, 256);
    for (int32_t v = 0; v < 256; ++v) {
      for (int32_t u = 0; u < width; ++u) texture.at(u, v) = static_cast<uint32_t>(v * 1000 + u + 1);
    }
    const float uRight = static_cast<float>(width) - 0.5f;
    const TexturedCorners corners{100.5f, 40.5f, 356.5f, 50.2f, 100.5f, 60.5f, 0, 10, uRight, 10, 0, 10};
    VLM_Surface plain(512, 256);
    tiersFor(width).plain(texture, plain, &corners, 1);
    EXPECT_EQ(plain.at(357, 50), static_cast<uint32_t>(10 * 1000 + width)) << width;
    const TierSkips skipped = forEveryTier(tiersFor(width), [&](TexturedTrianglesEntry tier, const char* name) {
      VLM_Surface drawn(512, 256);
      tier(texture, drawn, &corners, 1);
      EXPECT_TRUE(std::equal(plain.pixels, plain.pixels + plain.pixelCount(), drawn.pixels))
          << "texture width " << width << ", " << name;
    });
    if (!skipped.names.empty()) skips += "texture width " + std::to_string(width) + ": " + skipped.message() + ". ";
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}

TEST(TexturedTriangle, SpanStepDivisionTruncatesLikeTheIntegerDivision) {
  // Every width with a reciprocal and some beyond, with the extreme
  // numerators, exact multiples and their neighbours, and noise.
  Noise noise(31u);
  for (int32_t w = 1; w <= 1100; ++w) {
    std::vector<int32_t> numerators = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX, INT32_MAX - 1};
    for (const int32_t k : {1, 2, 3, 255, 4096, 65535, 2000000}) {
      const int64_t multiple = static_cast<int64_t>(k) * w;
      for (const int64_t n : {multiple - 1, multiple, multiple + 1, -multiple - 1, -multiple, -multiple + 1}) {
        if (n >= INT32_MIN && n <= INT32_MAX) numerators.push_back(static_cast<int32_t>(n));
      }
    }
    for (int32_t r = 0; r < 20; ++r) numerators.push_back(static_cast<int32_t>(noise.next()));
    for (const int32_t n : numerators) ASSERT_EQ(triangle_fill::divideByReciprocal(n, w), n / w) << n << " / " << w;
  }
  for (const int32_t w : {2048, 65535}) {
    for (const int32_t n : {INT32_MIN, -65536, 65535, INT32_MAX}) {
      EXPECT_EQ(triangle_fill::divideByReciprocal(n, w), n / w) << n;
    }
  }
}

TEST(TexturedTriangle, SpanStepDivisionsInLanesTruncateLikeTheIntegerDivision) {
  // The vector set-ups divide through doubles. Widths over the whole range
  // a span can have, each with the extreme numerators, exact multiples of
  // the width and their neighbours, and noise.
  using triangle_fill::kSpanStepLanes;
  Noise noise(77u);
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 1100; ++w) widths.push_back(w);
  for (const int32_t w : {2047, 2048, 4095, 30000, 32767, 32768, 65534, 65535}) widths.push_back(w);
  for (int32_t r = 0; r < 200; ++r) widths.push_back(1 + static_cast<int32_t>(noise.next() % 65535u));
  std::vector<std::vector<int32_t>> numeratorsOf;
  for (const int32_t w : widths) {
    std::vector<int32_t> numerators = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX, INT32_MAX - 1};
    for (const int64_t k : {int64_t{1}, int64_t{7}, int64_t{65535}, int64_t{2000000}, int64_t{INT32_MAX / w}}) {
      const int64_t multiple = k * w;
      for (const int64_t n : {multiple - 1, multiple, multiple + 1, -multiple - 1, -multiple, -multiple + 1}) {
        if (n >= INT32_MIN && n <= INT32_MAX) numerators.push_back(static_cast<int32_t>(n));
      }
    }
    while (numerators.size() % kSpanStepLanes != 0) numerators.push_back(static_cast<int32_t>(noise.next()));
    numeratorsOf.push_back(numerators);
  }
  const TierSkips skipped =
      forEveryTier(triangle_fill::divideSpanStepsTable(), [&](triangle_fill::SpanStepsEntry tier, const char* name) {
        for (size_t i = 0; i < widths.size(); ++i) {
          const int32_t w = widths[i];
          const std::vector<int32_t>& numerators = numeratorsOf[i];
          std::vector<int32_t> ws(kSpanStepLanes, w);
          for (size_t first = 0; first < numerators.size(); first += kSpanStepLanes) {
            int32_t quotients[kSpanStepLanes];
            tier(&numerators[first], ws.data(), quotients);
            for (size_t k = 0; k < kSpanStepLanes; ++k) {
              ASSERT_EQ(quotients[k], numerators[first + k] / w) << numerators[first + k] << " / " << w << ", " << name;
            }
          }
        }
      });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

TEST(GlowLine, HorizontalProfileLiesHalfAPixelBelow) {
  VLM_Surface s(512, 256);
  drawGlowLine(s, 100.0f, 50.0f, 200.0f, 50.0f, 255);
  for (int32_t x = 100; x <= 200; ++x) {
    EXPECT_EQ(s.at(x, 48), 0u) << x;
    EXPECT_EQ(grey(s, x, 49), 62) << x;
    EXPECT_EQ(grey(s, x, 50), 190) << x;
    EXPECT_EQ(grey(s, x, 51), 190) << x;
    EXPECT_EQ(grey(s, x, 52), 62) << x;
    EXPECT_EQ(s.at(x, 53), 0u) << x;
  }
  EXPECT_EQ(s.at(50, 50) | s.at(99, 50) | s.at(201, 50), 0u);
  EXPECT_EQ(s.at(150, 50), 0xBEBEBEu);  // a grey in all three channels
}

TEST(GlowLine, AddsToTheBlueChannelAndSaturates) {
  VLM_Surface s(512, 256);
  s.at(150, 49) = 0xFF0000u;  // red: blue channel 0
  drawGlowLine(s, 100.0f, 50.0f, 200.0f, 50.0f, 255);
  EXPECT_EQ(s.at(150, 49), 0x3E3E3Eu);
  drawGlowLine(s, 100.0f, 50.0f, 200.0f, 50.0f, 255);
  EXPECT_EQ(grey(s, 150, 50), 255);
  EXPECT_EQ(grey(s, 150, 49), 124);
}

TEST(GlowLine, IntensityLimits) {
  VLM_Surface capped(512, 256);
  VLM_Surface full(512, 256);
  drawGlowLine(capped, 10.0f, 20.0f, 300.0f, 90.0f, 1000);
  drawGlowLine(full, 10.0f, 20.0f, 300.0f, 90.0f, 255);
  for (int64_t i = 0; i < full.pixelCount(); ++i) ASSERT_EQ(capped.pixels[i], full.pixels[i]) << i;
  VLM_Surface none(512, 256);
  int32_t first = 0, last = 0;
  drawGlowLine(none, 10.0f, 20.0f, 300.0f, 90.0f, 0);
  drawGlowLine(none, 10.0f, 20.0f, 300.0f, 90.0f, -5);
  drawGlowLine(none, 40.0f, 40.0f, 40.0f, 40.0f, 255);  // both ends on one point
  EXPECT_EQ(rowsTouched(none, first, last), 0);
}

TEST(GlowLine, VerticalLinesAndFrameEdges) {
  VLM_Surface s(512, 256);
  drawGlowLine(s, 50.0f, 100.0f, 50.0f, 200.0f, 255);
  EXPECT_EQ(grey(s, 48, 150), 0);
  EXPECT_EQ(grey(s, 49, 150), 62);
  EXPECT_EQ(grey(s, 50, 150), 190);
  EXPECT_EQ(grey(s, 51, 150), 190);
  EXPECT_EQ(grey(s, 52, 150), 62);
  EXPECT_EQ(grey(s, 50, 99), 0);

  // Centre rows 0 and 1 cannot hold all five pixels: nothing is drawn there.
  VLM_Surface top(512, 256);
  int32_t first = 0, last = 0;
  drawGlowLine(top, 10.0f, 1.0f, 300.0f, 1.2f, 255);
  EXPECT_EQ(rowsTouched(top, first, last), 0);
  // A line running far off the frame only lights the frame's pixels.
  VLM_Surface wide(512, 256);
  drawGlowLine(wide, -5000.0f, 100.0f, 5000.0f, 100.0f, 255);
  EXPECT_EQ(grey(wide, 0, 100), 190);
  EXPECT_EQ(grey(wide, 511, 100), 190);
}
