#pragma once
// The optional information overlay: the frame rate every 11 frames and the
// music pattern and row every frame, cyan on black. It is drawn over the
// picture that is shown, never into the screen surface, so screenshots
// never contain it. Its texts are rendered into small pixel arrays here;
// the display puts them on the monitor.

#include <cstdint>
#include <string_view>
#include <vector>

#include "timing/music_position.h"

constexpr uint32_t kOverlayInk = 0x0000FFFFu;    // cyan
constexpr uint32_t kOverlayPaper = 0x00000000u;  // black
constexpr int32_t kOverlayScale = 2;
constexpr int32_t kOverlayRateChars = 7;
constexpr int32_t kOverlayPositionChars = 8;
constexpr int32_t kOverlayPositionX = 230;

// One text of the overlay: its place in the shown picture and its pixels.
struct OverlayText {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool visible = false;
  std::vector<uint32_t> pixels;
};

// The first 7 characters of "[%.2f]  " and the first 8 of "%d - %d      ":
// always that many, so the trailing blanks cover a longer previous text.
// Written into `out` (at least 64 bytes); returns the characters kept.
std::string_view formatRateText(double rate, char* out, size_t size);
std::string_view formatPositionText(int32_t pattern, int32_t row, char* out, size_t size);

class InfoOverlay {
 public:
  InfoOverlay();

  // Counts one frame. Every 11th frame the rate text is rebuilt from the
  // counter and the seconds on the rate timer, the counter goes back to 0
  // and the result is true: the caller restarts the timer.
  bool countFrame(double secondsOnRateTimer);
  // Rebuilds the position text (every frame).
  void showPosition(const MusicPosition& position);

  const OverlayText& rate() const { return rate_; }
  const OverlayText& position() const { return position_; }
  int32_t frameCounter() const { return frameCounter_; }

 private:
  void render(OverlayText& text, std::string_view characters);
  int32_t frameCounter_ = 0;
  OverlayText rate_;
  OverlayText position_;
};
