// The plain tier of node_blocks: one pixel at a time.

#include "boxes/procedural/node_blocks/node_blocks.h"
#include "boxes/procedural/node_blocks/node_blocks_setup.h"
#include "raster/VLM_Surface.h"

namespace node_blocks {

// Walks the grid block by block, top row first, and shades each block row in scalar code, so every
// texel is read only after all earlier pixels are written.
template <class Shading>
void drawNodeGridPlain(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  forEachBlockRow(grid, out, [texture](uint32_t* row, const PlaneWalk& u, const PlaneWalk& v, const PlaneWalk& b) {
    shadeRowPlain<Shading>(row, texture, u, v, b);
  });
}

// The template body is visible only here, so each rule needs an explicit instantiation for other
// files to link.
#define VELMOR_DEFINE_DRAW_NODE_GRID(Rule) \
  template void drawNodeGridPlain<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);
VELMOR_NODE_GRID_RULES(VELMOR_DEFINE_DRAW_NODE_GRID)

}  // namespace node_blocks
