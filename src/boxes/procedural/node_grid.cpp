#include "boxes/procedural/node_grid.h"

#include "raster/VLM_Surface.h"

namespace {

// One plane's walk over a block: the left and right ends move down the
// block's sides, and each pixel row steps from left to right. Every step is
// an arithmetic shift of a wrapped 32-bit difference, so a U that wraps past
// the sign change between two nodes still steps the short way round.
struct PlaneWalk {
  int32_t left;
  int32_t right;
  int32_t stepLeft;
  int32_t stepRight;

  PlaneWalk(const std::array<int32_t, NodeGrid::kNodes>& plane, int32_t bx, int32_t by)
      : left(plane[NodeGrid::index(bx, by)]),
        right(plane[NodeGrid::index(bx + 1, by)]),
        stepLeft(shiftedWrappedDifference(plane[NodeGrid::index(bx, by + 1)], left, 3)),
        stepRight(shiftedWrappedDifference(plane[NodeGrid::index(bx + 1, by + 1)], right, 3)) {}

  void nextRow() {
    left = wrapAdd(left, stepLeft);
    right = wrapAdd(right, stepRight);
  }
};

}  // namespace

template <class Shading>
void drawNodeGrid(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out) {
  for (int32_t by = 0; by < NodeGrid::kRows - 1; ++by) {
    for (int32_t bx = 0; bx < NodeGrid::kColumns - 1; ++bx) {
      PlaneWalk u(grid.u, bx, by);
      PlaneWalk v(grid.v, bx, by);
      PlaneWalk b(grid.brightness, bx, by);
      uint32_t* row = out.pixels + (by * 8) * 512 + bx * 8;
      for (int32_t y = 0; y < 8; ++y) {
        int32_t uValue = u.left;
        int32_t vValue = v.left;
        int32_t bValue = b.left;
        const int32_t uStep = shiftedWrappedDifference(u.right, u.left, 3);
        const int32_t vStep = shiftedWrappedDifference(v.right, v.left, 3);
        const int32_t bStep = shiftedWrappedDifference(b.right, b.left, 3);
        for (int32_t x = 0; x < 8; ++x) {
          row[x] = Shading::shade(texture, uValue, vValue, bValue);
          uValue = wrapAdd(uValue, uStep);
          vValue = wrapAdd(vValue, vStep);
          bValue = wrapAdd(bValue, bStep);
        }
        u.nextRow();
        v.nextRow();
        b.nextRow();
        row += 512;
      }
    }
  }
}

template void drawNodeGrid<SignedShading>(const NodeGrid&, const uint32_t*, VLM_Surface&);
template void drawNodeGrid<SaturatingShading>(const NodeGrid&, const uint32_t*, VLM_Surface&);
template void drawNodeGrid<WideTextureShading>(const NodeGrid&, const uint32_t*, VLM_Surface&);
