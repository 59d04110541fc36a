#pragma once
// The wall's node loop: for every node of the grid, the ray nodeRay gives
// for the screen axes, cast from cam against the two planes (castWallRay),
// into the grid.
//
// Exactness: the vector tiers form each ray and each hit with the same
// double operations in the same order as the plain loop (no fused
// multiply-adds), take the height field's sines and cosines from
// vector_trig, which gives correctly_rounded's very doubles, and redo one
// lane at a time the truncations whose 32-bit conversion does not fit.

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace wall_rays {

using CastWallNodesEntry = void (*)(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);

// The entry point: the tier the level in effect allows.
void castWallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);

// One node at a time: the reference.
void castWallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);
#if defined(VELMOR_X86)
namespace avx2 {
// Node rows four rays at a time.
void castWallNodesAvx2(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);
}  // namespace avx2
namespace avx512 {
// Eight nodes at a time in the grid's own order.
void castWallNodesAvx512(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);
}  // namespace avx512
#endif

const simd::KernelTable<CastWallNodesEntry>& castWallNodesTable();

// The ray from cam along the unit direction n against the planes: the plain
// tier's arithmetic for one node.
NodeValue castWallRay(const Vec3f& n, const Vec3f& cam);
// Integer lift (before the 24.8 shift) for a horizontal distance d.
int32_t brightnessForDistance(double d);

}  // namespace wall_rays
