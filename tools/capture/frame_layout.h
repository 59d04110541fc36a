#pragma once
// Where the 512 x 256 screen goes in a video frame: scaled up by a whole
// number with hard pixels, and padded with black rows above and below to a
// given height.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/VLM_Surface.h"

struct FrameLayout {
  int32_t scale = 1;
  int32_t width = 0;   // 512 x scale
  int32_t height = 0;  // at least 256 x scale
  int32_t top = 0;     // black rows above the picture, an even number
};

// `scale` times the screen. A scale below 1 gives a layout of width 0.
FrameLayout layoutForScale(int32_t scale);
// The largest scale whose picture fits `height` rows (width 0 if none),
// centred with black rows to make up the height (an even number above, so
// that half-height colour planes split nowhere inside the picture).
FrameLayout layoutForHeight(int32_t height);

// Draws the screen into a frame of layout.width x layout.height words whose
// rows are `stride` words apart, black rows included.
void placeScreen(const VLM_Surface& screen, const FrameLayout& layout, uint32_t* frame, ptrdiff_t stride);
// The same into a vector sized to the frame.
void placeScreen(const VLM_Surface& screen, const FrameLayout& layout, std::vector<uint32_t>& frame);

// One byte plane, each value repeated `factor` times across and down:
// `width` x `height` values in, rows `sourceStride` and `targetStride` apart.
void repeatPlane(const uint8_t* source, ptrdiff_t sourceStride, int32_t width, int32_t height, int32_t factor,
                 uint8_t* target, ptrdiff_t targetStride);
