/*
 * Draws a node grid under a shading rule chosen at compile time, either by the plain row loop or
 * by a vector tier. Callers enter through drawNodeGrid, which first rules out shared pixels and
 * only then consults the tier table.
 */
#include "boxes/procedural/node_blocks/draw_node_grid.h"

#include "boxes/procedural/node_blocks/draw_node_grid_setup.h"
#include "raster/VLM_Surface.h"
#include "simd/level_code.h"

template <class Shading>
void drawNodeGridPlain(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  using namespace node_blocks;
  // The block walk is the same for every rule; only the colouring of a row depends on Shading.
  forEachBlockRow(grid, out, [texture](uint32_t* row, const PlaneWalk& u, const PlaneWalk& v, const PlaneWalk& b) {
    shadeRowPlain<Shading>(row, texture, u, v, b);
  });
}

template <class Shading>
simd::KernelTable<DrawNodeGridEntry> drawNodeGridTiers() {
#if defined(VELMOR_X86)
  return {.plain = drawNodeGridPlain<Shading>,
          .sse2 = sse2::drawNodeGridSse2<Shading>,
          .avx2 = avx2::drawNodeGridAvx2<Shading>,
          .avx512 = avx512::drawNodeGridAvx512<Shading>};
#else
  return {.plain = drawNodeGridPlain<Shading>};
#endif
}

template <class Shading>
void drawNodeGrid(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  // A vector tier reads several texels before it stores, so with shared pixels it would miss
  // values the plain loop has just written.
  if (out.sharesPixelsWith(texture, Shading::kMinTexels)) {
    drawNodeGridPlain<Shading>(grid, texture, out);
    return;
  }
  // Being static in a template, this table exists once per shading rule.
  static const simd::KernelTable<DrawNodeGridEntry> tiers = drawNodeGridTiers<Shading>();
  simd::pick(tiers)(grid, texture, out);
}

#define VELMOR_DEFINE_DRAW_NODE_GRID(Rule)                                                   \
  template void drawNodeGrid<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);        \
  template void drawNodeGridPlain<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);   \
  template simd::KernelTable<DrawNodeGridEntry> drawNodeGridTiers<Rule>();
VELMOR_NODE_GRID_RULES(VELMOR_DEFINE_DRAW_NODE_GRID)
