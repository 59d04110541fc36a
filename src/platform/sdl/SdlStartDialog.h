#pragma once
// The start-up dialog's window on SDL2: a borderless, centred, topmost
// 200 x 120 window showing the dialog's artwork, with click areas at the
// controls' places. Enter presses "GO!".

#include <cstdint>

#include "platform/display_layout.h"

// Runs the dialog until "GO!" (result 1, `flags` set to the chosen display)
// or the close box (result 0). The window is gone when it returns.
int32_t runStartDialog(DisplayFlags& flags);
