#pragma once
// The start-up dialog without its window: its controls and their click
// areas, the choice table, the state the clicks change, the three marks and
// the artwork, all drawn into a 200 x 120 pixel array (0x00RRGGBB).

#include <array>
#include <cstdint>

#include "platform/display_layout.h"

constexpr int32_t kDialogWidth = 200;
constexpr int32_t kDialogHeight = 120;

// Control ids of the dialog template.
constexpr int32_t kControlNone = 0;
constexpr int32_t kControlGo = 1;
constexpr int32_t kControlChoice512 = 1011;
constexpr int32_t kControlChoice640 = 1012;
constexpr int32_t kControlChoiceWindow = 1013;
constexpr int32_t kControlClose = 1015;

// A control's place in dialog units.
struct DialogControl {
  int32_t id;
  int32_t x, y, width, height;
};
extern const std::array<DialogControl, 5> kDialogControls;

// The control whose click area holds client pixel (px, py), or kControlNone.
// Dialog units become pixels as x * 1.5 and y * 1.625 (the template's font).
int32_t controlAt(int32_t px, int32_t py);

struct DialogChoice {
  int32_t control;
  int32_t selectedMode;
  DisplayFlags flags;
};
extern const std::array<DialogChoice, 3> kDialogChoices;

// What a command does to the dialog.
enum class DialogOutcome { KeepRunning, Go, Closed };

class StartDialogState {
 public:
  int32_t selectedMode = 0;
  DisplayFlags flags = kDialogChoices[0].flags;

  // A click notification of control `id`: a choice sets its values, "GO!"
  // ends the dialog with 1, the close box with 0; anything else does nothing.
  DialogOutcome command(int32_t id);
};

// The marks: centres (34, 42 + 15 i), radius 4.
constexpr int32_t kMarkX = 34;
constexpr int32_t kMarkFirstY = 42;
constexpr int32_t kMarkStep = 15;
constexpr uint32_t kMarkSelectedColour = 0x00C8FFFFu;  // red 200, green 255, blue 255
constexpr uint32_t kMarkOutlineColour = 0x00000000u;

uint32_t markColour(int32_t index, int32_t selectedMode);

// One mark as an ellipse in the box (x - 4, y - 4) to (x + 4, y + 4), right
// and bottom edges excluded: filled with `colour`, outlined in black.
// Clipped to the array.
void drawMark(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t colour);
void drawMarks(uint32_t* pixels, int32_t selectedMode);

// The dialog's picture: heading, the three choice labels with their
// bullets, the "GO!" button, the close box and the logo.
void drawDialogArtwork(uint32_t* pixels);

// Centring on the desktop: the halved difference, truncated toward zero
// (negative when the dialog is larger than the desktop).
constexpr int32_t centredPosition(int32_t desktopSize, int32_t dialogSize) { return (desktopSize - dialogSize) / 2; }
