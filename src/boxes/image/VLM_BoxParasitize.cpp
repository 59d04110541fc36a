/*
 * Moves each row of a surface sideways in place, by its own distance. process checks the contract,
 * then parasitize asks rowOffset for each row's signed shift. Nothing is kept between calls.
 */
#include "boxes/image/VLM_BoxParasitize.h"

#include <cmath>
#include <cstring>

#include "math/correctly_rounded.h"
#include "math/fixed_point.h"
#include "script/box_contract.h"

int32_t VLM_BoxParasitize::rowOffset(int32_t y, int32_t height, float amount) {
  const double a = amount;
  const double b = (y - height / 2) * a;
  // 6.28, not 2 pi: the jitter pattern depends on it.
  const double s1 = correctly_rounded::sin(b * 50.0 * 6.28 / height);
  const double s2 = correctly_rounded::sin(b * 45.0 * 6.28 / height);
  // Both sines stay within -1..1, so the shift is at most 50 * amount * amount pixels: 50 at
  // amount 1, 12 at 0.5.
  return truncateToInt32(s1 * s2 * a * a * 50.0);
}

void VLM_BoxParasitize::parasitize(VLM_Surface& surface, float amount) {
  if (surface.pixels == nullptr) return;
  const int64_t width = surface.width;
  for (int32_t y = 0; y < surface.height; ++y) {
    const int64_t offset = rowOffset(y, surface.height, amount);
    const int64_t n = offset < 0 ? -offset : offset;
    // A shift of a whole width or more leaves the row untouched; it would make width - n zero or
    // negative before the cast to size_t.
    if (n == 0 || n >= width) continue;
    uint32_t* row = surface.pixels + y * width;
    const size_t movedBytes = static_cast<size_t>(width - n) * sizeof(uint32_t);
    // The side the row moves away from keeps its old pixels.
    if (offset < 0) {
      std::memmove(row, row + n, movedBytes);
    } else {
      std::memmove(row + n, row, movedBytes);
    }
  }
}

void VLM_BoxParasitize::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  parasitize(out, valueOf(functions, 0));
}
