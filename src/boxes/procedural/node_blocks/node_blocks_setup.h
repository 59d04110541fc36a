#pragma once
// The block walk every tier of drawNodeGrid shares, compiled for no
// particular level: the plain loop is built from it, and the vector tiers
// fall back on it for blocks they leave to the plain arithmetic.

#include <array>
#include <cstdint>

#include "boxes/procedural/node_grid.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"

namespace node_blocks {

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

  int32_t rowStep() const { return shiftedWrappedDifference(right, left, 3); }
  void nextRow() {
    left = wrapAdd(left, stepLeft);
    right = wrapAdd(right, stepRight);
  }
};

// The 8 pixels of one block row, one at a time.
template <class Shading>
void shadeRowPlain(uint32_t* row, const uint32_t* texture, const PlaneWalk& u, const PlaneWalk& v,
                   const PlaneWalk& b) {
  int32_t uValue = u.left;
  int32_t vValue = v.left;
  int32_t bValue = b.left;
  const int32_t uStep = u.rowStep();
  const int32_t vStep = v.rowStep();
  const int32_t bStep = b.rowStep();
  for (int32_t x = 0; x < 8; ++x) {
    row[x] = Shading::shade(texture, uValue, vValue, bValue);
    uValue = wrapAdd(uValue, uStep);
    vValue = wrapAdd(vValue, vStep);
    bValue = wrapAdd(bValue, bStep);
  }
}

// Hands each of the 8 rows of block (bx, by) to shadeRow.
template <class ShadeRow>
void forEachRowOfBlock(const NodeGrid& grid, VLM_Surface& out, int32_t bx, int32_t by, ShadeRow shadeRow) {
  PlaneWalk u(grid.u, bx, by);
  PlaneWalk v(grid.v, bx, by);
  PlaneWalk b(grid.brightness, bx, by);
  uint32_t* row = out.pixels + (by * 8) * 512 + bx * 8;
  for (int32_t y = 0; y < 8; ++y) {
    shadeRow(row, u, v, b);
    u.nextRow();
    v.nextRow();
    b.nextRow();
    row += 512;
  }
}

// Walks every block and hands each of its 8 rows to shadeRow.
template <class ShadeRow>
void forEachBlockRow(const NodeGrid& grid, VLM_Surface& out, ShadeRow shadeRow) {
  for (int32_t by = 0; by < NodeGrid::kRows - 1; ++by) {
    for (int32_t bx = 0; bx < NodeGrid::kColumns - 1; ++bx) forEachRowOfBlock(grid, out, bx, by, shadeRow);
  }
}

// Block (bx, by) drawn by the plain arithmetic.
template <class Shading>
void drawBlockPlain(const NodeGrid& grid, const uint32_t* texture, VLM_Surface& out, int32_t bx, int32_t by) {
  forEachRowOfBlock(grid, out, bx, by,
                    [texture](uint32_t* row, const PlaneWalk& u, const PlaneWalk& v, const PlaneWalk& b) {
                      shadeRowPlain<Shading>(row, texture, u, v, b);
                    });
}

}  // namespace node_blocks
