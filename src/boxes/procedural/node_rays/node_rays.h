#pragma once
// The node rays of the ray-cast grid boxes (wall, ball): one ray per grid
// node, as nodeRay gives it for the screen axes.

#include <cstdint>

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"

// The plain node loop: every node's ray cast from cam by castRay (a ray
// and cam to a NodeValue), into the grid.
template <class CastRay>
void castNodeRaysPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid, CastRay castRay) {
  for (int32_t gy = 0; gy <= 256; gy += 8) {
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const NodeValue node = castRay(nodeRay(axes, gx, gy), cam);
      grid.set(gx / 8, gy / 8, node.u, node.v, node.brightness);
    }
  }
}

// For the vector tiers of the node loops: every ray of node row gy exactly
// as nodeRay gives it, the same products added in the same order, widened
// to double. Only level code calls it, so it exists for AVX2 and up only;
// the AVX2 copy serves the higher levels.
//
// gx = 0, 8, ..., 512; lanes 65..67 only pad the row to whole vectors of
// four.
constexpr int32_t kNodeRowLanes = 68;
struct NodeRayRow {
  alignas(32) double x[kNodeRowLanes];
  alignas(32) double y[kNodeRowLanes];
  alignas(32) double z[kNodeRowLanes];
};

namespace avx2 {
void nodeRayRow(const CameraAxes& axes, int32_t gy, NodeRayRow& row);
}  // namespace avx2
