/*
 * Forwards the landscape pass to whichever tier simd::pick selects from the table.
 */
#include "boxes/procedural/tunnel_landscape/tunnel_landscape.h"

namespace tunnel_landscape {

const simd::KernelTable<DrawTunnelLandscapeEntry>& drawTunnelLandscapeTable() {
  // Static, so the reference returned below outlives the call.
  static const simd::KernelTable<DrawTunnelLandscapeEntry> table{
      .plain = drawTunnelLandscapePlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::drawTunnelLandscapeSse2,
      .avx2 = avx2::drawTunnelLandscapeAvx2,
#endif
  };
  return table;
}

void drawTunnelLandscape(uint32_t* work, const uint8_t* height, const uint32_t* texture, const int32_t* rowOffset) {
  // The tier is picked anew on every call; no choice is cached here.
  simd::pick(drawTunnelLandscapeTable())(work, height, texture, rowOffset);
}

}  // namespace tunnel_landscape
