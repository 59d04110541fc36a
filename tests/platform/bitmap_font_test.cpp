#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap_font.h"

TEST(BitmapFont, UnknownCharactersShowAsQuestionMark) {
  for (int32_t row = 0; row < kGlyphHeight; ++row) {
    for (int32_t column = 0; column < kGlyphWidth; ++column) {
      EXPECT_EQ(glyphDot('%', column, row), glyphDot('?', column, row));
    }
  }
  EXPECT_FALSE(glyphDot('8', 5, 0));
  EXPECT_FALSE(glyphDot('8', 0, -1));
}

TEST(BitmapFont, TextIsClippedToTheArray) {
  std::vector<uint32_t> pixels(10 * 6, 0u);
  drawText(pixels.data(), 10, 6, -7, -3, "888", 0xFFu, 2);
  drawText(pixels.data(), 10, 6, 8, 4, "WW", 0xFFu, 3);
  size_t inked = 0;
  for (uint32_t p : pixels) inked += p != 0u;
  EXPECT_GT(inked, 0u);
  EXPECT_EQ(textWidth("GO!", 2), 34);
  EXPECT_EQ(textWidth("", 2), 0);
}
