/*
 * Formats the frame rate and the music position as fixed-length texts and draws each into its own
 * pixel array. The constructor sizes both arrays once; afterwards countFrame and showPosition
 * format into a stack buffer and hand the resulting view to render.
 */
#include "platform/info_overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/bitmap_font.h"

namespace {

constexpr int32_t kCellWidth = kGlyphAdvance * kOverlayScale;
// One scaled dot of black above and below the glyphs.
constexpr int32_t kCellHeight = (kGlyphHeight + 2) * kOverlayScale;

std::string_view firstCharacters(char* out, size_t size, int written, size_t count) {
  if (written < 0) written = 0;
  // snprintf returns the length the full text would need, so size - 1 keeps the view within what
  // was written; size must not be 0.
  const size_t length = std::min({static_cast<size_t>(written), size - 1, count});
  return std::string_view(out, length);
}

void setUp(OverlayText& text, int32_t x, int32_t characters) {
  text.x = x;
  text.y = 0;
  text.width = characters * kCellWidth;
  text.height = kCellHeight;
  text.pixels.assign(static_cast<size_t>(text.width) * text.height, kOverlayPaper);
}

}  // namespace

std::string_view formatRateText(double rate, char* out, size_t size) {
  const int written = std::snprintf(out, size, "[%.2f]  ", rate);
  return firstCharacters(out, size, written, kOverlayRateChars);
}

std::string_view formatPositionText(int32_t pattern, int32_t row, char* out, size_t size) {
  const int written = std::snprintf(out, size, "%d - %d      ", pattern, row);
  return firstCharacters(out, size, written, kOverlayPositionChars);
}

InfoOverlay::InfoOverlay() {
  setUp(rate_, 0, kOverlayRateChars);
  setUp(position_, kOverlayPositionX, kOverlayPositionChars);
}

bool InfoOverlay::countFrame(double secondsOnRateTimer) {
  frameCounter_ += 1;
  if (frameCounter_ <= 10) return false;
  char buffer[64];
  // The counter is 11 here: 11 frames in 0.22 seconds give "[50.00]", exactly 7 characters.
  render(rate_, formatRateText(frameCounter_ / secondsOnRateTimer, buffer, sizeof buffer));
  frameCounter_ = 0;
  return true;
}

void InfoOverlay::showPosition(const MusicPosition& position) {
  char buffer[64];
  render(position_, formatPositionText(position.pattern, position.row, buffer, sizeof buffer));
}

void InfoOverlay::render(OverlayText& text, std::string_view characters) {
  // Drawing adds only the ink dots, so the previous text has to be cleared first.
  std::fill(text.pixels.begin(), text.pixels.end(), kOverlayPaper);
  drawText(text.pixels.data(), text.width, text.height, 0, kOverlayScale, characters, kOverlayInk, kOverlayScale);
  text.visible = true;
}
