#pragma once
// Fills the 512 x 256 output from a node grid: every 8 x 8 block is the
// bilinear interpolation of its four corner nodes, each pixel coloured by a
// shading rule (node_grid.h). The caller guarantees a 512 x 256 output and
// a texture of at least Shading::kMinTexels pixels.
//
// Exactness: every tier steps U, V and brightness by the same arithmetic
// shifts of wrapped 32-bit differences as the plain loop (a wrapped sum of
// y steps is one wrapped product), clamps channels the same way, and hands
// a block whose texel has a spare byte under the signed rule back to the
// plain loop, whose red comes from the whole word.

#include <cstdint>

#include "boxes/procedural/node_grid.h"
#include "simd/kernel_table.h"
#include "simd/level_code.h"

class VLM_Surface;

namespace node_blocks {

using DrawNodeGridEntry = void (*)(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out);

// The entry point: the tier the level in effect allows, or the plain loop
// when the texture is the output itself (or part of it), which must be read
// pixel by pixel between the writes.
template <class Shading>
void drawNodeGrid(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out);

// One pixel at a time: the reference.
template <class Shading>
void drawNodeGridPlain(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out);
#if defined(VELMOR_X86)
namespace sse2 {
// Four pixels of a block row at once.
template <class Shading>
void drawNodeGridSse2(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out);
}  // namespace sse2
namespace avx2 {
// A whole block at once, lane y holding pixel row y.
template <class Shading>
void drawNodeGridAvx2(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out);
}  // namespace avx2
namespace avx512 {
// Two blocks side by side at once.
template <class Shading>
void drawNodeGridAvx512(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out);
}  // namespace avx512
#endif

template <class Shading>
const simd::KernelTable<DrawNodeGridEntry>& drawNodeGridTable();

// Each tier exists for the three rules below.
#define VELMOR_NODE_GRID_RULES(X) X(SignedShading) X(SaturatingShading) X(WideTextureShading)
#define VELMOR_DECLARE_DRAW_NODE_GRID(Rule)                                                                 \
  extern template void drawNodeGrid<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);                \
  extern template void drawNodeGridPlain<Rule>(const NodeGrid&, const uint32_t*, VLM_Surface&);           \
  extern template const simd::KernelTable<DrawNodeGridEntry>& drawNodeGridTable<Rule>();
VELMOR_NODE_GRID_RULES(VELMOR_DECLARE_DRAW_NODE_GRID)
#undef VELMOR_DECLARE_DRAW_NODE_GRID

}  // namespace node_blocks
