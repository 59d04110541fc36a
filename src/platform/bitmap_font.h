#pragma once
// The engine's own small bitmap font: 5 x 7 glyphs for the overlay and the
// start-up dialog's artwork. Only the characters those texts use are drawn;
// any other character shows as '?'.

#include <cstdint>
#include <string_view>

constexpr int32_t kGlyphWidth = 5;
constexpr int32_t kGlyphHeight = 7;
// Horizontal distance between two characters at scale 1 (one blank column).
constexpr int32_t kGlyphAdvance = 6;

// True when the glyph of `c` has its dot (column, row) set; false outside
// the 5 x 7 box.
bool glyphDot(char c, int32_t column, int32_t row);

// Width in pixels of `text` drawn at `scale` (no trailing blank column).
int32_t textWidth(std::string_view text, int32_t scale);

// Draws `text` with its top-left corner at (x, y), each dot a scale x scale
// square of `ink`. Clipped to the width x height pixel array.
void drawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, std::string_view text,
              uint32_t ink, int32_t scale);
