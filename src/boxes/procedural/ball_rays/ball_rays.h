#pragma once
// The ball's node loop: for every node of the grid, the ray nodeRay gives
// for the screen axes, cast from cam against the sphere (castSphereRay),
// into the grid.
//
// Exactness: the vector tier rounds the quadratic's coefficients to single
// precision where the plain ray does and forms every hit with the same
// double operations in the same order; the azimuth's arc tangent is taken
// one hit at a time by the same function (azimuthColumn).

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace ball_rays {

using CastBallNodesEntry = void (*)(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);

// The entry point: the tier the level in effect allows.
void castBallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);

// One node at a time: the reference.
void castBallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);
#if defined(VELMOR_X86)
namespace avx2 {
// Node rows four rays at a time.
void castBallNodesAvx2(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid);
}  // namespace avx2
#endif

const simd::KernelTable<CastBallNodesEntry>& castBallNodesTable();

// The ray from cam along the unit direction n against the sphere: the
// plain tier's arithmetic for one node.
NodeValue castSphereRay(const Vec3f& n, const Vec3f& cam);

}  // namespace ball_rays
