/*
 * Checks the contract, then the surface sizes, and hands the raw pixels to the dispersion kernel
 * with the amount turned into an integer pull.
 */
#include "boxes/image/VLM_BoxDispersion.h"

#include <algorithm>
#include <cstdint>

#include "boxes/image/dispersion/dispersion.h"
#include "math/fixed_point.h"
#include "script/box_contract.h"

namespace {

// The source and the map must hold every pixel the output has.
bool coversOutput(const VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map) {
  // The kernel receives only the output's width and height, so a smaller source or map must be
  // refused here.
  return out.pixels != nullptr && source.pixels != nullptr && map.pixels != nullptr && source.width >= out.width &&
         source.height >= out.height && map.width >= out.width && map.height >= out.height;
}

}  // namespace

// 0.5 gives 127 (127.5 truncated). The clamp at 0 comes before the cast, since -1 would otherwise
// become 4294967295; there is no upper clamp.
uint32_t VLM_BoxDispersion::pullAmount(float amount) {
  return static_cast<uint32_t>(std::max(truncateToInt32(amount * 255.0f), 0));
}

void VLM_BoxDispersion::disperse(VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map, float amount) {
  if (!coversOutput(out, source, map)) return;
  dispersion::disperse(out.pixels, source.pixels, map.pixels, out.width, out.height, pullAmount(amount));
}

void VLM_BoxDispersion::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  disperse(out, *inputs[0], *inputs[1], valueOf(functions, 0));
}
