#pragma once
// The tunnel's node loop: the 65 x 33 node rays of a camera cast against
// the cylinder about their dominant axis, into the grid. A miss reuses the
// hit point of the node cast just before it (the origin for the first
// node of a frame).
//
// Exactness: the vector tier forms each ray and hit with the same double
// operations in the same order as the plain loop (no fused multiply-adds)
// and settles the coordinates one node at a time afterwards, in casting
// order, so that a miss takes the very hit before it.

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace tunnel_rays {

// The camera of a frame: the screen's right and up vectors and the forward
// vector, its length the zoom.
struct Camera {
  Vec3f right;
  Vec3f up;
  Vec3f forward;
};

using CastTunnelNodesEntry = void (*)(const Camera& camera, NodeGrid& grid);

// The entry point: the tier the level in effect allows.
void castTunnelNodes(const Camera& camera, NodeGrid& grid);

// One node at a time: the reference.
void castTunnelNodesPlain(const Camera& camera, NodeGrid& grid);
#if defined(VELMOR_X86)
namespace avx2 {
// Node rows four rays at a time.
void castTunnelNodesAvx2(const Camera& camera, NodeGrid& grid);
}  // namespace avx2
#endif

const simd::KernelTable<CastTunnelNodesEntry>& castTunnelNodesTable();

}  // namespace tunnel_rays
