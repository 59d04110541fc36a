/*
 * Checks the bitmap font from single dots up to wrapped lines. Glyph lookups are compared dot by
 * dot with the question mark, which stands in for characters without a glyph. Decoding, counting,
 * measuring and wrapping are then checked against tables, where a glyph is one code point, however
 * many bytes it takes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap_font.h"

TEST(BitmapFont, UnknownCharactersShowAsQuestionMark) {
  for (int32_t row = 0; row < kGlyphHeight; ++row) {
    for (int32_t column = 0; column < kGlyphWidth; ++column) {
      EXPECT_EQ(glyphDot(U'\u263A', column, row), glyphDot('?', column, row));
    }
  }
  // Coordinates outside the glyph grid read as blank, on the right as well as above.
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
  // 34 is 17 dots at scale 2: three glyphs and the gaps between them, with no gap after the last.
  EXPECT_EQ(textWidth("GO!", 2), 34);
  EXPECT_EQ(textWidth("", 2), 0);
}

bool looksLikeQuestionMark(char32_t c) {
  for (int32_t row = 0; row < kGlyphHeight; ++row) {
    for (int32_t column = 0; column < kGlyphWidth; ++column) {
      if (glyphDot(c, column, row) != glyphDot('?', column, row)) return false;
    }
  }
  return true;
}

TEST(BitmapFont, EveryPrintableAsciiAndTheFrenchLettersHaveTheirOwnGlyph) {
  for (char32_t c = 0x21; c < 0x7F; ++c) {
    // The question mark is skipped because it would match itself.
    if (c != '?') EXPECT_FALSE(looksLikeQuestionMark(c)) << static_cast<char>(c);
  }
  for (char32_t c : std::u32string(U"àâçèéêëîïôùûÀÇÈÉÊ")) {
    EXPECT_FALSE(looksLikeQuestionMark(c)) << static_cast<uint32_t>(c);
  }
  EXPECT_TRUE(glyphDot('_', 0, kGlyphHeight - 1)) << "the underscore sits on the bottom row";
}

TEST(BitmapFont, TextIsReadAsUtf8) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string expected;
  };
  // Malformed bytes become one question mark each and the valid byte after them survives. The
  // literals are split before "b" because a hex escape would otherwise take it as another digit.
  const Case cases[] = {
      {"ascii", "a_b", U"a_b"},
      {"two-byte letter", "trouv\xC3\xA9!!", U"trouvé!!"},
      {"three-byte sign", "\xE2\x98\xBA", U"\u263A"},
      {"stray continuation byte", "a\x80" "b", U"a?b"},
      {"cut sequence at the end", "a\xC3", U"a?"},
      {"lead byte without continuation", "\xC3" "b", U"?b"},
  };
  for (const Case& c : cases) {
    std::u32string decoded;
    // The loop has no step of its own: nextCodePoint must move at forward even on malformed input,
    // or this never ends.
    for (size_t at = 0; at < c.text.size();) decoded += nextCodePoint(c.text, at);
    EXPECT_EQ(decoded, c.expected) << c.name;
    EXPECT_EQ(glyphCount(c.text), c.expected.size()) << c.name;
  }
  EXPECT_EQ(textWidth("\xC3\xA9", 1), kGlyphWidth) << "one letter, two bytes";
}

TEST(BitmapFont, LinesWrapAtBlanks) {
  struct Case {
    const char* name;
    std::string text;
    size_t width;
    std::vector<std::string> expected;
  };
  // Widths count glyphs, not bytes: the accented case is 9 bytes but 6 glyphs, so it fits in 6. A
  // word too long for a line starts on a fresh one before it is cut.
  const Case cases[] = {
      {"fits", "one two", 10, {"one two"}},
      {"breaks before the word that does not fit", "one two three", 9, {"one two", "three"}},
      {"no blank leads a line", "abc   def", 4, {"abc", "def"}},
      {"a word longer than a line is cut", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"accented letters count once", "\xC3\xA9\xC3\xA9\xC3\xA9 ab", 6, {"\xC3\xA9\xC3\xA9\xC3\xA9 ab"}},
      {"a long word after a short one", "a bcdefg", 4, {"a", "bcde", "fg"}},
      {"empty text is one empty line", "", 5, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.width), c.expected) << c.name;
}
