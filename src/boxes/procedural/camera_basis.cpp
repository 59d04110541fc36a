/*
 * Turns a viewing direction and a roll into screen axes, then into unit rays through grid nodes.
 * The basis and the automatic roll live in the caller's state, so a direction that cannot define
 * one of them reuses what an earlier frame left there.
 */
#include "boxes/procedural/camera_basis.h"

#include <cmath>

#include "math/correctly_rounded.h"

CameraAxes buildCameraBasis(CameraBasisState& state, const Vec3f& forward, double roll) {
  const double dx = forward.x;
  const double dy = forward.y;
  const double dz = forward.z;
  const double y = std::sqrt(dx * dx + dy * dy);
  if (y != 0.0) {
    // Forward (0.6, 0, 0.8) has y = 0.6, giving right (0, 1, 0) and up (0.8, 0, -0.6).
    state.forward = forward;
    state.right = {static_cast<float>(-dy / y), static_cast<float>(dx / y), 0.0f};
    state.up = {static_cast<float>(dx * dz / y), static_cast<float>(dy * dz / y), static_cast<float>(-y)};
    state.stored = true;
  } else if (!state.stored) {
    state.forward = forward;
    state.right = {1.0f, 0.0f, 0.0f};
    state.up = {0.0f, 0.0f, 1.0f};
    state.stored = true;
  }
  // With no extra roll this angle makes sx.y equal (uy * ry - ry * uy) / w, which is zero.
  const double ry = state.right.y;
  const double uy = state.up.y;
  const double w = std::sqrt(ry * ry + uy * uy);
  // Both components vanish when looking straight along the y axis; the previous pair then stays,
  // which also avoids dividing by zero.
  if (w != 0.0) {
    state.rollCos = static_cast<float>(ry / w);
    state.rollSin = static_cast<float>(uy / w);
  }
  const double theta =
      correctly_rounded::atan2(static_cast<double>(state.rollSin), static_cast<double>(state.rollCos)) + roll;
  state.cosTheta = correctly_rounded::cos(theta);
  state.sinTheta = correctly_rounded::sin(theta);

  const Vec3f& rt = state.right;
  const Vec3f& up = state.up;
  const double c = state.cosTheta;
  const double s = state.sinTheta;
  CameraAxes axes;
  axes.sx = {static_cast<float>(up.x * c - rt.x * s), static_cast<float>(up.y * c - rt.y * s),
             static_cast<float>(up.z * c - rt.z * s)};
  axes.sy = {static_cast<float>(up.x * s + rt.x * c), static_cast<float>(up.y * s + rt.y * c),
             static_cast<float>(up.z * s + rt.z * c)};
  axes.forward = state.forward;
  return axes;
}

Vec3f nodeRay(const CameraAxes& axes, int32_t gx, int32_t gy) {
  // Node (256, 128) is the screen centre, where only the forward term remains.
  const double x = gx - 256;
  const double yr = gy - 128;
  const double dx = x * axes.sx.x + yr * axes.sy.x + 256.0 * axes.forward.x;
  const double dy = x * axes.sx.y + yr * axes.sy.y + 256.0 * axes.forward.y;
  const double dz = x * axes.sx.z + yr * axes.sy.z + 256.0 * axes.forward.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  return {static_cast<float>(dx / length), static_cast<float>(dy / length), static_cast<float>(dz / length)};
}
