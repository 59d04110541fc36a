// The blur, distortion, sprite and animator boxes driven through a demo
// script and velmor-render: keyword, wiring order and parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boxes/image/VLM_BoxParasitize.h"
#include "raster/VLM_Surface.h"
#include "raster/pixel.h"
#include "support/busy_pictures.h"
#include "support/test_support.h"

namespace {

// Joins the four sections into one script. Each argument must end its own last line, because the
// closing tag is appended directly. The wiring lines keep their order, and later boxes work on
// what earlier ones left in OUT.
std::string scriptWith(const std::string& boxes, const std::string& functions, const std::string& surfaces,
                       const std::string& wiring) {
  return "[VLM_FX_Generator]\n" + boxes + "[/VLM_FX_Generator]\n[VLM_Fonction]\n" + functions +
         "[/VLM_Fonction]\n[VLM_Surface]\n" + surfaces + "[/VLM_Surface]\n[CABLAGE]\n" + wiring + "[/CABLAGE]\n";
}

// Constant functions: on = 1, zero = 0, half = 0.5.
const std::string kConstants = "VLM_FnctSin on 0 0 0 1\nVLM_FnctSin zero 0 0 0 0\nVLM_FnctSin half 0 0 0 0.5\n";

std::vector<uint32_t> pattern(int32_t width, int32_t height, uint32_t seed) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  fillBusy(pixels.data(), static_cast<int64_t>(pixels.size()), seed);
  return pixels;
}

// Runs the renderer in the temporary directory and loads the picture for time 1. One time gives
// one frame, hence frame_0. ASSERT_EQ needs a void function and on failure leaves this helper, not
// the calling test.
void renderFrame(const TempDir& dir, const std::string& script, VLM_Surface& frame) {
  dir.write("demo.vlm", script);
  const RunResult result = runRender({"--script", "demo.vlm", "--times", "1", "--out", "frame_%d.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  loadBmpInto(frame, dir.file("frame_0.bmp"));
}

uint32_t grey(uint32_t v) { return makePixel(v, v, v); }

TEST(RasterBoxesRender, RadialBlurGreyRamp) {
  TempDir dir;
  dir.write("grey.bmp", makeBmp24(512, 256, std::vector<uint32_t>(512 * 256, grey(100))));
  VLM_Surface frame;
  renderFrame(dir,
              scriptWith("VLM_BoxCopier cp\nVLM_BoxRadialBlur rb\n",
                         kConstants + "VLM_FnctSin cx 0 0 0 256.6\nVLM_FnctSin cy 0 0 0 128.2\n",
                         "VLM_Surface grey \"grey.bmp\"\n", "cp OUT grey on on\nrb OUT cx cy on on\n"),
              frame);
  // The grey rises by one per pixel of distance from the centre, which the fractional 256.6 and
  // 128.2 place at pixel (256, 128).
  EXPECT_EQ(frame.at(256, 128), grey(100));
  EXPECT_EQ(frame.at(266, 128), grey(110));
  // Distance 244 would give 344, so the value stops at 255.
  EXPECT_EQ(frame.at(500, 128), grey(255));
}

TEST(RasterBoxesRender, XBlurAndBothYBlurModes) {
  TempDir dir;
  dir.write("white.bmp", makeBmp24(512, 256, std::vector<uint32_t>(512 * 256, 0xFFFFFFu)));
  std::vector<uint32_t> dot(512 * 256, 0u);
  dot[10 * 512 + 100] = 0xFFFFFFu;
  dir.write("dot.bmp", makeBmp24(512, 256, dot));

  VLM_Surface xBlurred;
  renderFrame(dir,
              scriptWith("VLM_BoxCopier cp\nVLM_BoxXBlur xb\n", kConstants, "VLM_Surface white \"white.bmp\"\n",
                         "cp OUT white on on\nxb OUT on on on\n"),
              xBlurred);
  // Column 0 comes out black, while the other columns checked read 254, one level below the white
  // source.
  EXPECT_EQ(xBlurred.at(0, 40), 0u);
  EXPECT_EQ(xBlurred.at(1, 40), grey(254));
  EXPECT_EQ(xBlurred.at(511, 255), grey(254));

  VLM_Surface yBrightening;
  renderFrame(dir,
              scriptWith("VLM_BoxCopier cp\nVLM_BoxYBlur yb 7\n", kConstants, "VLM_Surface dot \"dot.bmp\"\n",
                         "cp OUT dot on on\nyb OUT zero on on\n"),
              yBrightening);
  EXPECT_EQ(yBrightening.at(100, 10), grey(254));
  // 3 % of 254 is 7.62, which arrives one row down as 7; carried once more it would be 0.21, so
  // row 12 stays black.
  EXPECT_EQ(yBrightening.at(100, 11), grey(7));
  EXPECT_EQ(yBrightening.at(100, 12), 0u);

  VLM_Surface yUniform;
  renderFrame(dir,
              scriptWith("VLM_BoxCopier cp\nVLM_BoxYBlur yb 0\n", kConstants, "VLM_Surface dot \"dot.bmp\"\n",
                         "cp OUT dot on on\nyb OUT zero on on\n"),
              yUniform);
  EXPECT_EQ(yUniform.at(100, 10), grey(254));
  EXPECT_EQ(yUniform.at(100, 11), 0u);  // no 3 % carry in the uniform mode
}

TEST(RasterBoxesRender, DispersionAndParasitize) {
  TempDir dir;
  const std::vector<uint32_t> picture = pattern(512, 256, 11);
  dir.write("picture.bmp", makeBmp24(512, 256, picture));
  dir.write("map.bmp", makeBmp24(512, 256, std::vector<uint32_t>(512 * 256, 0x0000FFu)));

  VLM_Surface dispersed;
  // No copier is needed: dispersion takes its picture from an input and writes all of OUT. Both
  // functions are the constant 1, one as the amount and one as the switch.
  renderFrame(dir,
              scriptWith("VLM_BoxDispersion dp\n", kConstants,
                         "VLM_Surface picture \"picture.bmp\"\nVLM_Surface map \"map.bmp\"\n",
                         "dp OUT picture map on on\n"),
              dispersed);
  // Two points pull from inside the picture; (500, 20) is held at column 511 and (40, 250) at row
  // 255.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{100, 50}, std::pair{500, 20}, std::pair{40, 250}}) {
    EXPECT_EQ(dispersed.at(x, y), picture[std::min(y + 31, 255) * 512 + std::min(x + 31, 511)]) << x << ", " << y;
  }

  // Parasitize moves rows already in OUT, so the copier is wired before it.
  VLM_Surface jittered;
  renderFrame(dir,
              scriptWith("VLM_BoxCopier cp\nVLM_BoxParasitize pz\n", kConstants,
                         "VLM_Surface picture \"picture.bmp\"\n", "cp OUT picture on on\npz OUT on on on\n"),
              jittered);
  VLM_Surface expected(512, 256);
  std::copy(picture.begin(), picture.end(), expected.pixels);
  // The direct call does the same work at amount 1, so a difference points to the keyword, the
  // wiring or the parameters.
  VLM_BoxParasitize::parasitize(expected, 1.0f);
  EXPECT_EQ(std::vector<uint32_t>(jittered.pixels, jittered.pixels + jittered.pixelCount()),
            std::vector<uint32_t>(expected.pixels, expected.pixels + expected.pixelCount()));
}

TEST(RasterBoxesRender, SpriteAndAnimator) {
  TempDir dir;
  std::vector<uint32_t> sprite(8 * 8, 0x804020u);
  sprite[0] = 0;  // transparent corner
  dir.write("sprite.bmp", makeBmp24(8, 8, sprite));
  // Four 8-row frames; frame k is filled with grey 16 * (k + 1).
  std::vector<uint32_t> strip(8 * 32);
  // Each frame holds 8 * 8 = 64 pixels, so i / 64 is the frame number: i = 200 lies in frame 3 and
  // gets 16 * 4 = 64.
  for (int32_t i = 0; i < 8 * 32; ++i) strip[static_cast<size_t>(i)] = grey(16u * static_cast<uint32_t>(i / 64 + 1));
  dir.write("strip.bmp", makeBmp24(8, 32, strip));

  VLM_Surface frame;
  renderFrame(dir,
              scriptWith("VLM_BoxSprite spr put\nVLM_BoxAnimator an add 8\n",
                         kConstants +
                             "VLM_FnctSin x 0 0 0 100\nVLM_FnctSin y 0 0 0 50\nVLM_FnctSin two 0 0 0 2\n"
                             "VLM_FnctSin ax 0 0 0 300\nVLM_FnctSin k3 0 0 0 0.2\n",
                         "VLM_Surface sprite \"sprite.bmp\"\nVLM_Surface strip \"strip.bmp\"\n",
                         "spr OUT sprite x y two half on\nan OUT strip ax y on on on k3\nan OUT strip ax y on on on "
                         "k3\n"),
              frame);
  // Sprite: zoom 2, weight 127, covering columns 92..107 and rows 42..57.
  VLM_Surface sprites(8, 8);
  std::copy(sprite.begin(), sprite.end(), sprites.pixels);
  VLM_Surface expected(512, 256);
  // Weight 127 matches the wired half: 0.5 * 255 = 127.5, truncated.
  expected.zoomPutWeighted(sprites, 100, 50, 2.0f, 127);
  // The window reaches two pixels past the sprite on each side, so a spill outside it fails too.
  for (int32_t y = 40; y < 60; ++y) {
    for (int32_t x = 90; x < 110; ++x) ASSERT_EQ(frame.at(x, y), expected.at(x, y)) << x << ", " << y;
  }
  // 0x80, 0x40 and 0x20 times 127 / 256 are 63.5, 31.75 and 15.875, truncated to 0x3F, 0x1F and
  // 0x0F.
  EXPECT_EQ(frame.at(100, 50), 0x3F1F0Fu);
  EXPECT_EQ(frame.at(92, 42), 0u);  // the transparent corner
  // Animator: frame 3 (grey 64) added twice, centred on (300, 50).
  EXPECT_EQ(frame.at(300, 50), grey(128));
  EXPECT_EQ(frame.at(296, 46), grey(128));
  // The 8-pixel frame covers columns 296 to 303 and rows 46 to 53; this column, and row 54 below,
  // are the first ones outside.
  EXPECT_EQ(frame.at(304, 50), 0u);
  EXPECT_EQ(frame.at(300, 54), 0u);
}

}  // namespace
