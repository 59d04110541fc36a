#pragma once
// One node row's rays, for the vector tiers of the node loops (wall, ball):
// every ray of node row gy exactly as nodeRay gives it, the same products
// added in the same order, widened to double. Only level code calls it, so
// it exists for AVX2 and up only; the AVX2 copy serves the higher levels.

#include <cstdint>

#include "boxes/procedural/camera_basis.h"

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
