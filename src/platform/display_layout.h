#pragma once
// The three display configurations: which flags the start-up dialog sets,
// and where the 512 x 256 frame stands in the picture that is shown.

#include <cstdint>

constexpr int32_t kFrameWidth = 512;
constexpr int32_t kFrameHeight = 256;

struct DisplayFlags {
  // The preset choice of the start-up dialog: full screen 512 x 384.
  int32_t fullScreen = 1;
  int32_t smallScreen = 1;
  int32_t pageFlip = 1;
};

// The picture shown on the monitor: the window's client area, or the old
// full-screen mode (512 x 384 or 640 x 480), which is scaled to fit the
// desktop. The frame's top-left corner is at (frameX, frameY); the rest of
// the picture is black.
struct PictureLayout {
  int32_t width = kFrameWidth;
  int32_t height = kFrameHeight;
  int32_t frameX = 0;
  int32_t frameY = 0;
};

PictureLayout pictureLayoutFor(const DisplayFlags& flags);

// Largest rectangle of the picture's aspect that fits an output of the
// given size, centred (letterboxed or pillarboxed).
struct ScaledRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
ScaledRect fitPicture(int32_t outputWidth, int32_t outputHeight, int32_t pictureWidth, int32_t pictureHeight);
