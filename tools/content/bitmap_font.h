#pragma once
// A 5 x 7 capital-letter font for the artwork the generators draw.

#include <cstdint>
#include <string_view>

#include "raster/VLM_Surface.h"

// Rows of a glyph, top first; bit 4 is the leftmost column. Unknown
// characters are blank.
const uint8_t* glyphRows(char c);

// Draws text with each font pixel as a scale x scale block.
void drawText(VLM_Surface& surface, int32_t x, int32_t y, std::string_view text, int32_t scale, uint32_t colour);

// Width in pixels of the text at that scale (6 columns per character).
inline int32_t textWidth(std::string_view text, int32_t scale) {
  return static_cast<int32_t>(text.size()) * 6 * scale - scale;
}
