/*
 * Checks two steps of placing the picture: where the frame sits inside the picture for given
 * flags, and how that picture is scaled and centred in an output of another size.
 */
#include <gtest/gtest.h>

#include "platform/display_layout.h"

TEST(DisplayLayout, FrameStandsWhereEachConfigurationPutsIt) {
  struct Case {
    DisplayFlags flags;
    int32_t width, height, frameX, frameY;
  };
  // The frame is 512 by 256 and centred: in 640 by 480 that gives (640 - 512) / 2 = 64 and (480 -
  // 256) / 2 = 112.
  const Case cases[] = {
      {{1, 1, 1}, 512, 384, 0, 64},   // rows 64..319
      {{1, 0, 1}, 640, 480, 64, 112},  // rows 112..367, columns 64..575
      {{0, 1, 0}, 512, 256, 0, 0},     // the window's client area is the frame
  };
  for (const Case& c : cases) {
    const PictureLayout layout = pictureLayoutFor(c.flags);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.frameX, c.frameX);
    EXPECT_EQ(layout.frameY, c.frameY);
  }
}

TEST(DisplayLayout, PictureScaledToFitKeepsItsAspect) {
  struct Case {
    int32_t outW, outH, picW, picH;
    int32_t x, y, w, h;
  };
  // The smaller of the two ratios sets the scale. For 1920 by 1080 and 512 by 384 it is 1080 / 384
  // = 2.8125, so the width is 1440 and x is (1920 - 1440) / 2 = 240. At 1025 by 769 the height
  // comes to 768.75 and is cut to 768. An empty output gives an empty rectangle.
  const Case cases[] = {
      {1920, 1080, 512, 384, 240, 0, 1440, 1080},  // pillarbox
      {1920, 1080, 640, 480, 240, 0, 1440, 1080},
      {1080, 1920, 640, 480, 0, 555, 1080, 810},   // letterbox
      {512, 256, 512, 256, 0, 0, 512, 256},        // the window: one to one
      {1025, 769, 512, 384, 0, 0, 1025, 768},      // fractional scale, never larger than the output
      {0, 0, 512, 384, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ScaledRect r = fitPicture(c.outW, c.outH, c.picW, c.picH);
    EXPECT_EQ(r.x, c.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.y, c.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.width, c.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.height, c.h) << c.outW << "x" << c.outH;
  }
}
