/*
 * Maps clicks to dialog state and paints the dialog into a caller's pixel array. A click travels
 * from controlAt, which turns a pixel into a control id, to StartDialogState::command, which
 * updates the selection or ends the dialog; drawMarks then shows the selection. drawDialogArtwork
 * repaints every pixel, so the marks have to be drawn after it. The array must hold kDialogWidth x
 * kDialogHeight words for both of these.
 */
#include "platform/start_dialog_layout.h"

#include <string_view>

#include "platform/bitmap_font.h"

// The areas do not overlap, so the order of the entries does not affect controlAt.
const std::array<DialogControl, 5> kDialogControls = {{
    {kControlGo, 97, 57, 25, 11},
    {kControlChoice512, 21, 22, 72, 7},
    {kControlChoice640, 21, 32, 72, 7},
    {kControlChoiceWindow, 21, 41, 72, 7},
    {kControlClose, 116, 0, 17, 12},
}};

// The middle value is also the index of the mark to light, so it must follow the top-to-bottom
// order of the marks and of kLabels in drawDialogArtwork.
const std::array<DialogChoice, 3> kDialogChoices = {{
    {kControlChoice512, 0, {1, 1, 1}},
    {kControlChoice640, 1, {1, 0, 1}},
    {kControlChoiceWindow, 2, {0, 1, 0}},
}};

int32_t controlAt(int32_t px, int32_t py) {
  // px >= x * 1.5 and py >= y * 1.625, in integers: 2 px >= 3 x, 8 py >= 13 y.
  const int64_t x2 = 2 * static_cast<int64_t>(px);
  // Widened to 64 bits so that no coordinate can overflow the multiplication.
  const int64_t y8 = 8 * static_cast<int64_t>(py);
  for (const DialogControl& control : kDialogControls) {
    // Left and top edges belong to the area, right and bottom edges do not. For "GO!" the tests
    // are 291 <= 2 px < 366 and 741 <= 8 py < 884, so it takes columns 146 to 182 and rows 93 to
    // 110.
    if (x2 >= 3 * control.x && x2 < 3 * (control.x + control.width) && y8 >= 13 * control.y &&
        y8 < 13 * (control.y + control.height)) {
      return control.id;
    }
  }
  return kControlNone;
}

DialogOutcome StartDialogState::command(int32_t id) {
  if (id == kControlGo) return DialogOutcome::Go;
  if (id == kControlClose) return DialogOutcome::Closed;
  for (const DialogChoice& choice : kDialogChoices) {
    if (choice.control == id) {
      // Both values change together, so the lit mark and the display flags keep describing the
      // same choice.
      selectedMode = choice.selectedMode;
      flags = choice.flags;
    }
  }
  return DialogOutcome::KeepRunning;
}

// An unselected mark is filled with the outline's black and so appears as a solid black disc.
uint32_t markColour(int32_t index, int32_t selectedMode) {
  return index == selectedMode ? kMarkSelectedColour : 0x00000000u;
}

namespace {

// Inside the ellipse inscribed in the 8 x 8 box whose top-left pixel is
// (x - 4, y - 4): pixel centres measured from the box centre (x, y).
bool insideMark(int32_t dx, int32_t dy) {
  // (dx + 0.5)^2 + (dy + 0.5)^2 <= 16, doubled to stay in integers.
  const int32_t ex = 2 * dx + 1;
  const int32_t ey = 2 * dy + 1;
  // Offsets -4 and 3 give -7 and 7, which keeps the shape symmetric. (3, 1) gives 49 + 9 = 58 and
  // is inside; (3, 2) gives 49 + 25 = 74 and is outside.
  return ex * ex + ey * ey <= 64;
}

void putPixel(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t colour) {
  if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<int64_t>(y) * width + x] = colour;
}

void fillRect(uint32_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t row = y; row < y + h; ++row) {
    for (int32_t column = x; column < x + w; ++column) putPixel(pixels, kDialogWidth, kDialogHeight, column, row, colour);
  }
}

void frameRect(uint32_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  fillRect(pixels, x, y, w, 1, colour);
  fillRect(pixels, x, y + h - 1, w, 1, colour);
  fillRect(pixels, x, y, 1, h, colour);
  fillRect(pixels, x + w - 1, y, 1, h, colour);
}

// Nothing is clamped or masked: a component outside 0..255 would spill into its neighbours, so
// callers must keep their formulas in range.
uint32_t rgb(int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

void text(uint32_t* pixels, int32_t x, int32_t y, std::string_view s, uint32_t ink, int32_t scale) {
  drawText(pixels, kDialogWidth, kDialogHeight, x, y, s, ink, scale);
}

}  // namespace

void drawMark(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t colour) {
  for (int32_t dy = -4; dy < 4; ++dy) {
    for (int32_t dx = -4; dx < 4; ++dx) {
      if (!insideMark(dx, dy)) continue;
      // An edge pixel is inside but has at least one of its four neighbours outside. The test uses
      // the shape alone, so clipping at the array's border adds no outline there.
      const bool edge = !insideMark(dx - 1, dy) || !insideMark(dx + 1, dy) || !insideMark(dx, dy - 1) ||
                        !insideMark(dx, dy + 1);
      putPixel(pixels, width, height, x + dx, y + dy, edge ? kMarkOutlineColour : colour);
    }
  }
}

void drawMarks(uint32_t* pixels, int32_t selectedMode) {
  for (int32_t i = 0; i < 3; ++i) {
    drawMark(pixels, kDialogWidth, kDialogHeight, kMarkX, kMarkFirstY + kMarkStep * i, markColour(i, selectedMode));
  }
}

void drawDialogArtwork(uint32_t* pixels) {
  // Background: a vertical gradient from deep blue to violet.
  for (int32_t y = 0; y < kDialogHeight; ++y) {
    // Runs from (10, 14, 48) in row 0 to (39, 25, 87) in row 119.
    fillRect(pixels, 0, y, kDialogWidth, 1, rgb(10 + y / 4, 14 + y / 10, 48 + y / 3));
  }
  // Fine scan lines give the heading band some texture.
  for (int32_t y = 0; y < 20; y += 2) fillRect(pixels, 0, y, 172, 1, rgb(24, 36, 86));
  text(pixels, 7, 4, "VELMOR", rgb(0, 0, 0), 2);
  text(pixels, 6, 3, "VELMOR", rgb(120, 230, 255), 2);
  text(pixels, 82, 10, "demo engine", rgb(170, 180, 230), 1);
  fillRect(pixels, 0, 21, kDialogWidth, 1, rgb(90, 200, 240));

  // Close box over the control at (174, 0) to (199, 19).
  fillRect(pixels, 176, 2, 21, 16, rgb(120, 24, 40));
  frameRect(pixels, 176, 2, 21, 16, rgb(240, 160, 170));
  text(pixels, 184, 7, "x", rgb(255, 255, 255), 1);

  // The three choices: a bullet ring at each mark, the label beside it.
  constexpr std::string_view kLabels[3] = {"512 x 384 x 32", "640 x 480 x 32", "windowed"};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t y = kMarkFirstY + kMarkStep * i;
    for (int32_t dy = -6; dy < 6; ++dy) {
      for (int32_t dx = -6; dx < 6; ++dx) {
        const int32_t ex = 2 * dx + 1;
        const int32_t ey = 2 * dy + 1;
        const int32_t d = ex * ex + ey * ey;
        // On this doubled scale the outer radius is 6 (144 = 4 * 36). The lower bound of 80 lies
        // above the mark's own limit of 64, so the ring never touches the disc that drawMark
        // fills.
        if (d <= 144 && d > 80) putPixel(pixels, kDialogWidth, kDialogHeight, kMarkX + dx, y + dy, rgb(90, 200, 240));
      }
    }
    text(pixels, 46, y - 3, kLabels[i], rgb(230, 236, 255), 1);
  }

  // "GO!" button over the control at (145, 92) to (183, 110).
  for (int32_t y = 93; y < 110; ++y) fillRect(pixels, 146, y, 37, 1, rgb(20, 120 + (y - 93) * 4, 90));
  frameRect(pixels, 146, 93, 37, 17, rgb(200, 255, 220));
  text(pixels, 164 - textWidth("GO!", 2) / 2, 95, "GO!", rgb(255, 255, 255), 2);

  // Logo: a stack of nested diamonds with the engine's initial.
  constexpr int32_t kLogoX = 22;
  constexpr int32_t kLogoY = 101;
  for (int32_t dy = -14; dy <= 14; ++dy) {
    for (int32_t dx = -14; dx <= 14; ++dx) {
      // Distance counted along the axes gives diamonds instead of circles. Bands are three steps
      // wide: 0-2, 6-8 and 12-14 take the changing colour, 3-5 and 9-11 the dark one. At 14 the
      // colour is (138, 204, 200), still within range.
      const int32_t d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
      if (d > 14) continue;
      const uint32_t colour = (d / 3) % 2 == 0 ? rgb(250 - d * 8, 120 + d * 6, 60 + d * 10) : rgb(30, 20, 70);
      putPixel(pixels, kDialogWidth, kDialogHeight, kLogoX + dx, kLogoY + dy, colour);
    }
  }
  text(pixels, kLogoX - 2, kLogoY - 3, "V", rgb(255, 255, 255), 1);
  text(pixels, 44, 98, "V0.9beta", rgb(150, 160, 210), 1);
}
