#pragma once
// The camera model of the ball and wall boxes: a forward direction, right
// and up vectors perpendicular to the z axis, and a roll that first levels
// the screen's horizontal axis with the world's y = constant planes and then
// adds an extra angle.

#include <cstdint>

struct Vec3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// What a box type keeps from frame to frame, shared by its instances: the
// last basis that could be formed and the last automatic-roll pair.
struct CameraBasisState {
  bool stored = false;  // some basis has been formed since the process started
  Vec3f forward;
  Vec3f right;
  Vec3f up;
  float rollCos = 0.0f;  // the automatic roll as a cosine/sine pair
  float rollSin = 0.0f;
  double cosTheta = 0.0;  // cosine and sine of the total roll
  double sinTheta = 0.0;
};

struct CameraAxes {
  Vec3f sx;       // screen horizontal
  Vec3f sy;       // screen vertical
  Vec3f forward;  // the forward vector in force
};

// Forms the basis for `forward` (a unit vector) and the extra roll, updating
// the state. A forward direction along the z axis leaves the previous basis
// in force; on the very first frame there is none, and the world x and z
// axes stand in as right and up so that no ray direction is all zero.
CameraAxes buildCameraBasis(CameraBasisState& state, const Vec3f& forward, double roll);

// Unit direction of the ray through node (gx / 8, gy / 8), gx = 0..512,
// gy = 0..256, rounded to single precision.
Vec3f nodeRay(const CameraAxes& axes, int32_t gx, int32_t gy);

#if defined(__x86_64__) || defined(__i386__)
// The grid boxes cast a node row four rays at a time with AVX2 where the
// processor has it (cpu_features::hasAvx2()).
#define VELMOR_NODE_RAYS_AVX2 1

// One node row's rays, gx = 0, 8, ..., 512, widened to double; lanes 65..67
// only pad the row to whole vectors of four.
constexpr int32_t kNodeRowLanes = 68;
struct NodeRayRow {
  alignas(32) double x[kNodeRowLanes];
  alignas(32) double y[kNodeRowLanes];
  alignas(32) double z[kNodeRowLanes];
};

// Every ray of node row gy exactly as nodeRay gives it, four at a time.
// Call only when cpu_features::hasAvx2().
__attribute__((target("avx2"))) void nodeRayRowAvx2(const CameraAxes& axes, int32_t gy, NodeRayRow& row);
#endif
