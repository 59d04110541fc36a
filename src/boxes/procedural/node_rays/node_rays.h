#pragma once
// The node rays of the ray-cast grid boxes (wall, ball): one ray per grid
// node, as nodeRay gives it for the screen axes.
//
// Exactness: the vector tier of a node row forms every ray with the same
// products added in the same order as nodeRay, and rounds it to single
// precision as nodeRay does before widening it to double.

#include <cstdint>

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace node_rays {

// The plain node loop of the wall and the ball: every node's ray cast from
// cam by castRay (a ray and cam to a NodeValue), into the grid.
template <class CastRay>
void castNodeRaysPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid, CastRay castRay) {
  for (int32_t gy = 0; gy <= 256; gy += 8) {
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const NodeValue node = castRay(nodeRay(axes, gx, gy), cam);
      grid.set(gx / 8, gy / 8, node.u, node.v, node.brightness);
    }
  }
}

// Every ray of node row gy (gx = 0, 8, ..., 512) as nodeRay gives it,
// widened to double, for the vector tiers of the node loops. Lanes 65..67
// pad the row to whole vectors of four; they hold the rays of gx = 520,
// 528 and 536.
constexpr int32_t kNodeRowLanes = 68;
struct NodeRayRow {
  alignas(32) double x[kNodeRowLanes];
  alignas(32) double y[kNodeRowLanes];
  alignas(32) double z[kNodeRowLanes];
};

using NodeRayRowEntry = void (*)(const CameraAxes& axes, int32_t gy, NodeRayRow& row);

// The entry point: the tier the level in effect allows.
void nodeRayRow(const CameraAxes& axes, int32_t gy, NodeRayRow& row);

// nodeRay lane by lane: the reference.
void nodeRayRowPlain(const CameraAxes& axes, int32_t gy, NodeRayRow& row);
#if defined(VELMOR_X86)
namespace avx2 {
// Four rays at a time. The AVX2 node loops of the wall and the ball call it
// directly, once per node row.
void nodeRayRowAvx2(const CameraAxes& axes, int32_t gy, NodeRayRow& row);
}  // namespace avx2
#endif

const simd::KernelTable<NodeRayRowEntry>& nodeRayRowTable();

}  // namespace node_rays
