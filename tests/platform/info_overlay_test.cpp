/*
 * Checks the on-screen rate and position texts: their fixed-width formatting, the frame counting
 * that decides when the rate text is renewed, and the pixels and places of the drawn result. The
 * formatters write into a buffer the caller supplies; the tests copy the result into a std::string
 * at once, so one buffer serves for all the calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/info_overlay.h"

TEST(InfoOverlay, TextsKeepExactlySevenAndEightCharacters) {
  char buffer[64];
  EXPECT_EQ(std::string(formatRateText(60.0, buffer, sizeof buffer)), "[60.00]");
  EXPECT_EQ(std::string(formatRateText(123.456, buffer, sizeof buffer)), "[123.46");  // "]" cut off
  // Six characters gain one space to reach seven; the position texts below are padded or cut to
  // eight in the same way.
  EXPECT_EQ(std::string(formatRateText(5.0, buffer, sizeof buffer)), "[5.00] ");
  EXPECT_EQ(std::string(formatPositionText(3, 12, buffer, sizeof buffer)), "3 - 12  ");
  EXPECT_EQ(std::string(formatPositionText(0, 0, buffer, sizeof buffer)), "0 - 0   ");
  EXPECT_EQ(std::string(formatPositionText(12345, 63, buffer, sizeof buffer)), "12345 - ");
}

TEST(InfoOverlay, RateEveryElevenFrames) {
  InfoOverlay overlay;
  EXPECT_FALSE(overlay.rate().visible);
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(overlay.countFrame(0.5)) << i;
  EXPECT_FALSE(overlay.rate().visible);
  EXPECT_TRUE(overlay.countFrame(0.5));  // 11 frames in 0.5 s: "[22.00]"
  EXPECT_TRUE(overlay.rate().visible);
  EXPECT_EQ(overlay.frameCounter(), 0);
  // The count went back to 0 on the eleventh frame, so the second round again needs ten calls that
  // return false.
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(overlay.countFrame(0.5));
  EXPECT_TRUE(overlay.countFrame(0.5));
}

TEST(InfoOverlay, CyanOnBlackAtTheirPlaces) {
  InfoOverlay overlay;
  overlay.showPosition(MusicPosition{7, 31, 0});
  const OverlayText& text = overlay.position();
  EXPECT_TRUE(text.visible);
  EXPECT_EQ(text.x, 230);
  EXPECT_EQ(text.y, 0);
  EXPECT_EQ(text.width, 8 * 12);
  ASSERT_EQ(text.pixels.size(), static_cast<size_t>(text.width * text.height));
  size_t cyan = 0;
  for (uint32_t pixel : text.pixels) {
    ASSERT_TRUE(pixel == 0x0000FFFFu || pixel == 0u);
    cyan += pixel != 0u;
  }
  EXPECT_GT(cyan, 0u);
  EXPECT_EQ(overlay.rate().x, 0);
  EXPECT_EQ(overlay.rate().width, 7 * 12);
}
