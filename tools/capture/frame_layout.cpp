/*
 * Enlarges the screen by a whole factor and places it in a video frame, with black rows above and
 * below when the frame is taller. The layout functions choose the factor and position that
 * placeScreen then follows; repeatPlane enlarges single-byte planes in the same way.
 */
#include "capture/frame_layout.h"

#include <algorithm>
#include <cstring>

FrameLayout layoutForScale(int32_t scale) {
  // An all-zero layout means that no picture fits; layoutForHeight recognizes it by its width.
  if (scale < 1) return FrameLayout{};
  return FrameLayout{scale, kScreenWidth * scale, kScreenHeight * scale, 0};
}

FrameLayout layoutForHeight(int32_t height) {
  FrameLayout layout = layoutForScale(height / kScreenHeight);
  if (layout.width == 0) return layout;
  // Clearing the lowest bit starts the picture on an even row: 54 spare rows give 27, then 26
  // above and 28 below.
  layout.top = ((height - layout.height) / 2) & ~1;
  layout.height = height;
  return layout;
}

void placeScreen(const VLM_Surface& screen, const FrameLayout& layout, uint32_t* frame, ptrdiff_t stride) {
  const int32_t scale = layout.scale;
  const int32_t pictureRows = kScreenHeight * scale;
  for (int32_t y = 0; y < layout.height; ++y) {
    if (y < layout.top || y >= layout.top + pictureRows) std::fill_n(frame + y * stride, layout.width, 0u);
  }
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    const uint32_t* source = screen.pixels + static_cast<ptrdiff_t>(y) * screen.width;
    // The stride counts pixels here, not bytes.
    uint32_t* first = frame + (layout.top + y * scale) * stride;
    if (scale == 1) {
      std::copy(source, source + kScreenWidth, first);
      continue;
    }
    for (int32_t x = 0; x < kScreenWidth; ++x) std::fill_n(first + x * scale, scale, source[x]);
    // The row widened first serves as the source for its scale - 1 copies.
    for (int32_t copy = 1; copy < scale; ++copy) std::copy(first, first + layout.width, first + copy * stride);
  }
}

void placeScreen(const VLM_Surface& screen, const FrameLayout& layout, std::vector<uint32_t>& frame) {
  // Rows are packed without padding, so the width is also the stride.
  frame.resize(static_cast<size_t>(layout.width) * layout.height);
  placeScreen(screen, layout, frame.data(), layout.width);
}

void repeatPlane(const uint8_t* source, ptrdiff_t sourceStride, int32_t width, int32_t height, int32_t factor,
                 uint8_t* target, ptrdiff_t targetStride) {
  // Bytes past rowBytes in a wider target row are left untouched.
  const size_t rowBytes = static_cast<size_t>(width) * factor;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = source + y * sourceStride;
    uint8_t* first = target + y * factor * targetStride;
    if (factor == 1) {
      std::memcpy(first, in, rowBytes);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) std::memset(first + x * factor, in[x], static_cast<size_t>(factor));
    for (int32_t copy = 1; copy < factor; ++copy) std::memcpy(first + copy * targetStride, first, rowBytes);
  }
}
