/*
 * Holds one tier table per shading rule and draws a node grid through it. The table is built at
 * its first use and then shared, while the level is looked up on each draw, so tiers can change
 * between frames.
 */
#include "boxes/procedural/node_blocks/node_blocks.h"

#include "raster/VLM_Surface.h"

namespace node_blocks {

template <class Shading>
const simd::KernelTable<DrawNodeGridEntry>& drawNodeGridTable() {
  static const simd::KernelTable<DrawNodeGridEntry> table{
      .plain = drawNodeGridPlain<Shading>,
#if defined(VELMOR_X86)
      .sse2 = sse2::drawNodeGridSse2<Shading>,
      .avx2 = avx2::drawNodeGridAvx2<Shading>,
      .avx512 = avx512::drawNodeGridAvx512<Shading>,
#endif
  };
  return table;
}

template <class Shading>
void drawNodeGrid(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  // The overlap test spans the kMinTexels texels the rule may read, and must come before the pick,
  // since no vector tier repeats it here.
  if (out.sharesPixelsWith(texture, Shading::kMinTexels)) {
    drawNodeGridPlain<Shading>(grid, texture, out);
    return;
  }
  simd::pick(drawNodeGridTable<Shading>())(grid, texture, out);
}

#define VELMOR_DEFINE_DRAW_NODE_GRID(Rule)                                            \
  template void drawNodeGrid<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&); \
  template const simd::KernelTable<DrawNodeGridEntry>& drawNodeGridTable<Rule>();
VELMOR_NODE_GRID_RULES(VELMOR_DEFINE_DRAW_NODE_GRID)

}  // namespace node_blocks
