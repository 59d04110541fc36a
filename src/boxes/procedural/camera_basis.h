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
// gy = 0..256, rounded to single precision. The vector tiers of the node
// loops form a whole node row at once (node_rays/node_rays.h).
Vec3f nodeRay(const CameraAxes& axes, int32_t gx, int32_t gy);
