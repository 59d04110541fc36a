#include "boxes/3d/triangle_fill.h"

#include <gtest/gtest.h>

#include "boxes/3d/glow_line.h"
#include "raster/VLM_Surface.h"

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
  fillTexturedTriangle(texture, textured, 10, 10, 10.2f, 20, 10, 30, 0, 0, 10, 10, 20, 20);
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
      fillTexturedTriangle512(wide, out, 100, 100, 200, 120, 120, 200, c.u, 5, c.u, 5, c.u, 5);
    } else {
      fillTexturedTriangle(narrow, out, 100, 100, 200, 120, 120, 200, c.u, 5, c.u, 5, c.u, 5);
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
  fillTexturedTriangle512(wide, out, 40.5f, 20.5f, 300.5f, 20.5f, 40.5f, 200.5f, 40.5f, 20.5f, 300.5f, 20.5f, 40.5f,
                          200.5f);
  for (const auto [x, y] : {std::pair{50, 30}, std::pair{150, 100}, std::pair{45, 190}}) {
    EXPECT_EQ(out.at(x, y), static_cast<uint32_t>(y * 512 + x)) << x << "," << y;
  }
}

TEST(TexturedTriangle, RefusesSmallTexturesAndOtherFrames) {
  VLM_Surface small(128, 128);
  VLM_Surface texture(256, 256);
  for (int64_t i = 0; i < texture.pixelCount(); ++i) texture.pixels[i] = 0xFFFFFFu;
  VLM_Surface out(512, 256);
  int32_t first = 0, last = 0;
  fillTexturedTriangle(small, out, 10, 10, 200, 30, 50, 200, 0, 0, 255, 0, 0, 255);
  fillTexturedTriangle512(texture, out, 10, 10, 200, 30, 50, 200, 0, 0, 255, 0, 0, 255);
  EXPECT_EQ(rowsTouched(out, first, last), 0);
  VLM_Surface other(256, 256);
  fillTexturedTriangle(texture, other, 10, 10, 200, 30, 50, 200, 0, 0, 255, 0, 0, 255);
  EXPECT_EQ(rowsTouched(other, first, last), 0);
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
