/*
 * Chooses the picture size and frame position for the display flags, and scales a picture into an
 * output without stretching it.
 */
#include "platform/display_layout.h"

PictureLayout pictureLayoutFor(const DisplayFlags& flags) {
  PictureLayout layout;
  if (flags.fullScreen == 0) return layout;
  if (flags.smallScreen != 0) {
    layout.width = 512;
    layout.height = 384;
    // Centres the frame vertically: (384 - 256) / 2 = 64. Its 512 columns already fill the width.
    layout.frameY = 64;
  } else {
    layout.width = 640;
    layout.height = 480;
    layout.frameX = 64;
    layout.frameY = 112;
  }
  return layout;
}

ScaledRect fitPicture(int32_t outputWidth, int32_t outputHeight, int32_t pictureWidth, int32_t pictureHeight) {
  ScaledRect rect;
  if (outputWidth <= 0 || outputHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return rect;
  // Compare outputWidth / outputHeight with the picture's aspect exactly.
  const int64_t wide = static_cast<int64_t>(outputWidth) * pictureHeight;
  const int64_t tall = static_cast<int64_t>(outputHeight) * pictureWidth;
  // A 640 x 480 picture on 1920 x 1080 compares 921600 with 691200: height 1080, width 691200 /
  // 480 = 1440, x = 240.
  if (wide >= tall) {
    rect.height = outputHeight;
    rect.width = static_cast<int32_t>(tall / pictureHeight);
  } else {
    rect.width = outputWidth;
    rect.height = static_cast<int32_t>(wide / pictureWidth);
  }
  rect.x = (outputWidth - rect.width) / 2;
  rect.y = (outputHeight - rect.height) / 2;
  return rect;
}
