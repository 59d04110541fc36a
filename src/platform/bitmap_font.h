#pragma once
// The engine's own small bitmap font: 5 x 7 glyphs for the overlays and the
// start-up dialog's artwork. Texts are UTF-8; the font covers printable
// ASCII and the accented letters of the engine's French messages, and any
// other character shows as '?'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t kGlyphWidth = 5;
constexpr int32_t kGlyphHeight = 7;
// Horizontal distance between two characters at scale 1 (one blank column).
constexpr int32_t kGlyphAdvance = 6;

// What a byte sequence that is no UTF-8 character is read as.
constexpr char32_t kUnknownCodePoint = U'?';

// The character at `at` in the UTF-8 `text`, moving `at` past it (at least
// one byte, so a malformed sequence never stalls a loop).
char32_t nextCodePoint(std::string_view text, size_t& at);
// Number of characters (glyphs drawn) in the UTF-8 `text`.
size_t glyphCount(std::string_view text);

// True when the glyph of `c` has its dot (column, row) set; false outside
// the 5 x 7 box.
bool glyphDot(char32_t c, int32_t column, int32_t row);

// Width in pixels of `text` drawn at `scale` (no trailing blank column).
int32_t textWidth(std::string_view text, int32_t scale);

// Draws `text` with its top-left corner at (x, y), each dot a scale x scale
// square of `ink`. Clipped to the width x height pixel array.
void drawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, std::string_view text,
              uint32_t ink, int32_t scale);

// `text` cut into lines of at most `glyphsPerLine` characters at its blanks;
// a word longer than a line is cut where the line is full.
std::vector<std::string> wrapText(std::string_view text, size_t glyphsPerLine);
