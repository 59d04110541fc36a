#include "boxes/image/VLM_BoxDispersion.h"

#include <algorithm>

#include "raster/fixed_point.h"
#include "script/box_contract.h"

void VLM_BoxDispersion::disperse(VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map, float amount) {
  if (out.pixels == nullptr || source.pixels == nullptr || map.pixels == nullptr) return;
  if (source.width < out.width || source.height < out.height || map.width < out.width || map.height < out.height) {
    return;
  }
  const int32_t width = out.width;
  const int32_t height = out.height;
  const auto k = static_cast<uint32_t>(std::max(truncateToInt32(amount * 255.0f), 0));
  const auto lastColumn = static_cast<uint32_t>(width - 1);
  const auto lastRow = static_cast<uint32_t>(height - 1);
  // Every read lies at or after the pixel being written (in memory order),
  // so an output that is also the source or the map still reads the
  // picture as it was before the call.
  for (int32_t y = 0; y < height; ++y) {
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t m = map.pixels[rowStart + x] & 0xFFu;
      // With k = 255 the pull reaches 31 pixels; a larger amount reaches
      // further and the product wraps as 32-bit unsigned.
      const uint32_t d = (m * k) >> 11;
      const uint32_t sx = std::min(static_cast<uint32_t>(x) + d, lastColumn);
      const uint32_t sy = std::min(static_cast<uint32_t>(y) + d, lastRow);
      out.pixels[rowStart + x] = source.pixels[static_cast<int64_t>(sy) * width + sx];
    }
  }
}

void VLM_BoxDispersion::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {1}) || !hasFunctions(functions, {0}) || !hasInputs(inputs, {0, 1})) return;
  disperse(out, *inputs[0], *inputs[1], valueOf(functions, 0));
}
