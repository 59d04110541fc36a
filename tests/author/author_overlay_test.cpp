/*
 * Checks the author overlay by composing it over a black 512x256 screen and looking for given text
 * at given pixels. The expected dots come from drawText, the same font routine, so the tests pin
 * down wording, place and colour but not the shape of the glyphs. Wrapping and the scroll limit
 * are checked directly on the returned values.
 */
#include "author/author_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap_font.h"
#include "raster/VLM_Surface.h"

namespace {

constexpr int32_t kWidth = 512;
constexpr int32_t kLineHeight = kGlyphHeight + 3;

// True when `text` stands in `ink` at (x, y) of the picture, dot for dot.
bool showsText(const std::vector<uint32_t>& picture, int32_t x, int32_t y, const std::string& text, uint32_t ink) {
  // The reference picture starts at zero, so an ink of zero could not be told from its background.
  // The text must lie inside 512x256, since the loops below index both pictures without a bounds
  // check.
  std::vector<uint32_t> expected(static_cast<size_t>(kWidth) * 256, 0u);
  drawText(expected.data(), kWidth, 256, x, y, text, ink, 1);
  const int32_t width = textWidth(text, 1);
  for (int32_t row = y; row < y + kGlyphHeight; ++row) {
    for (int32_t column = x; column < x + width; ++column) {
      const size_t at = static_cast<size_t>(row) * kWidth + column;
      // Only ink against non-ink is compared, so the background may have any other colour, but a
      // stray dot of the same ink between the glyphs fails.
      if ((expected[at] == ink) != (picture[at] == ink)) return false;
    }
  }
  return true;
}

// Errors come first in the list and `errors` holds their number; the lines after them are the
// warnings.
OverlayFindings someFindings(size_t errors, size_t warnings) {
  OverlayFindings findings;
  for (size_t i = 0; i < errors; ++i) findings.lines.push_back("demo.vlm:1:1: error: number " + std::to_string(i));
  for (size_t i = 0; i < warnings; ++i) findings.lines.push_back("demo.vlm:2:1: warning: number " + std::to_string(i));
  findings.errors = errors;
  return findings;
}

}  // namespace

TEST(AuthorOverlay, ShowsErrorsThenWarningsWithTheirCounts) {
  VLM_Surface screen;
  screen.create("512 256");
  screen.clear();
  std::vector<uint32_t> picture;
  OverlayFindings findings = someFindings(1, 1);
  findings.lines[1] = "demo.vlm:2:1: warning: `t` (VLM_FnctTime): start is missing, taken as 0";
  composeAuthorPicture(screen, "t 0.00 s", findings, FindingsView{}, picture);
  // The list starts below the status row, which takes one line height plus a gap of 4 pixels.
  const int32_t firstLine = kLineHeight + 4;
  EXPECT_TRUE(showsText(picture, 2, firstLine, findings.lines[0], 0x00FF6060u));
  EXPECT_TRUE(showsText(picture, 2, firstLine + kLineHeight, findings.lines[1], 0x00FFD040u))
      << "the warning, underscore and backquotes included, in amber";
  // Just the warning count is compared, by its right end 2 pixels from the edge, so whatever
  // stands to its left does not matter.
  const std::string counts = "1 warning";
  EXPECT_TRUE(showsText(picture, kWidth - 2 - textWidth(counts, 1), 2, counts, 0x00FFD040u));

  // Hidden: the list goes, the counts stay.
  composeAuthorPicture(screen, "t 0.00 s", findings, FindingsView{false, 0}, picture);
  EXPECT_FALSE(showsText(picture, 2, firstLine, findings.lines[0], 0x00FF6060u));
  EXPECT_TRUE(showsText(picture, kWidth - 2 - textWidth(counts, 1), 2, counts, 0x00FFD040u));
}

TEST(AuthorOverlay, LongListsScrollInsteadOfBeingCut) {
  VLM_Surface screen;
  screen.create("512 256");
  screen.clear();
  std::vector<uint32_t> picture;
  const OverlayFindings findings = someFindings(5, 15);
  // One of the kMaxFindingLines rows goes to the notice. With 20 findings, 11 stay on view and 9
  // are left to scroll, the number both notices below give.
  EXPECT_EQ(lastFindingScroll(findings), 20u - (kMaxFindingLines - 1));
  EXPECT_EQ(lastFindingScroll(someFindings(2, 3)), 0u);
  const int32_t firstLine = kLineHeight + 4;
  composeAuthorPicture(screen, "", findings, FindingsView{true, 0}, picture);
  EXPECT_TRUE(showsText(picture, 2, firstLine, findings.lines[0], 0x00FF6060u));
  EXPECT_TRUE(showsText(picture, 2, firstLine + static_cast<int32_t>(kMaxFindingLines - 1) * kLineHeight,
                        "... 9 more lines (Page Down)", 0x0000FFFFu));
  // Scrolled to the end: the last finding is on view, and what is above is said.
  composeAuthorPicture(screen, "", findings, FindingsView{true, 100}, picture);
  // A scroll of 100 is past the end and has to act like the limit of 9, with the notice now in the
  // first row.
  EXPECT_TRUE(showsText(picture, 2, firstLine, "... 9 lines above (Page Up)", 0x0000FFFFu));
  EXPECT_TRUE(showsText(picture, 2, firstLine + static_cast<int32_t>(kMaxFindingLines - 1) * kLineHeight,
                        findings.lines.back(), 0x00FFD040u));
}

TEST(AuthorOverlay, LongFindingsWrapAtWordBoundaries) {
  OverlayFindings findings;
  findings.lines.push_back(std::string(60, 'a') + " " + std::string(60, 'b'));
  findings.errors = 1;
  const std::vector<std::string> lines = wrappedFindingLines(findings);
  // The break falls on the only space, and that space belongs to neither line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(60, 'a'));
  EXPECT_EQ(lines[1], std::string(60, 'b'));
}
