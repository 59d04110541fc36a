#include "boxes/procedural/VLM_BoxFDTunnel.h"

#include <cfloat>
#include <cmath>

#include "script/box_contract.h"
#include "script/shared_state.h"

VLM_BoxFDTunnel::Camera VLM_BoxFDTunnel::cameraAt(float t) {
  // 8t is exact in single precision, so the angles need no extra rounding
  // of it before they are scaled.
  const double eightT = 8.0 * static_cast<double>(t);
  const double a1 = static_cast<float>(eightT * 0.1);
  const double a2 = static_cast<float>(eightT * 0.13);
  const double a3 = static_cast<float>(eightT * 0.07);
  const double zoom = std::sin(eightT * 0.1) * 0.6 + 0.75;

  Camera camera;
  camera.right = {static_cast<float>(std::cos(a2) * std::cos(a3)), static_cast<float>(std::cos(a2) * std::sin(a3)),
                  static_cast<float>(std::sin(a2))};
  camera.up = {static_cast<float>(-std::sin(a1) * std::sin(a2) * std::cos(a3) - std::cos(a1) * std::sin(a3)),
               static_cast<float>(-std::sin(a1) * std::sin(a2) * std::sin(a3) + std::cos(a1) * std::cos(a3)),
               static_cast<float>(std::sin(a1) * std::cos(a2))};
  const Vec3f& r = camera.right;
  const Vec3f& u = camera.up;
  const double crossX = static_cast<double>(r.y) * u.z - static_cast<double>(r.z) * u.y;
  const double crossY = static_cast<double>(r.z) * u.x - static_cast<double>(r.x) * u.z;
  const double crossZ = static_cast<double>(r.x) * u.y - static_cast<double>(r.y) * u.x;
  camera.forward = {static_cast<float>(-zoom * crossX), static_cast<float>(-zoom * crossY),
                    static_cast<float>(-zoom * crossZ)};
  return camera;
}

int32_t VLM_BoxFDTunnel::brightnessForDistance(double dist) {
  if (dist < 5000.0) {
    const int32_t b = truncateToInt32(255.0 - 0.1 * dist);
    return b > 0 ? b : 0;
  }
  // Through a 64-bit integer: a miss (largest float distance) falls outside
  // its range and comes out as 0, far hits darken.
  return lowWordOfTruncation(-0.02 * (dist - 5000.0));
}

void VLM_BoxFDTunnel::castRays(float t, NodeGrid& grid) {
  const Camera camera = cameraAt(t);
  const Vec3f& rt = camera.right;
  const Vec3f& up = camera.up;
  const Vec3f& f = camera.forward;
  // A miss reuses the hit point of the node cast just before it. The very
  // first node of a frame has none before it and takes the origin.
  double hx = 0.0;
  double hy = 0.0;
  double hz = 0.0;
  for (int32_t gy = -128; gy <= 128; gy += 8) {
    const int32_t row = (gy + 128) / 8;
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const double x = gx - 256;
      const double dx = (x * rt.x + gy * static_cast<double>(up.x)) / 256.0 - f.x;
      const double dy = (x * rt.y + gy * static_cast<double>(up.y)) / 256.0 - f.y;
      const double dz = (x * rt.z + gy * static_cast<double>(up.z)) / 256.0 - f.z;
      const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double nx = dx / length;
      const double ny = dy / length;
      const double nz = dz / length;
      const double ax = std::fabs(nx);
      const double ay = std::fabs(ny);
      const double az = std::fabs(nz);
      // Ties go to the earlier axis.
      int32_t axis = 2;
      double a = nx * nx + ny * ny;
      if (ax >= ay && ax >= az) {
        axis = 0;
        a = ny * ny + nz * nz;
      } else if (ay >= az) {
        axis = 1;
        a = nx * nx + nz * nz;
      }
      // The cylinder of radius 1400 about the dominant axis; 7 840 000 is
      // 4 x 1400 squared.
      const double disc = 7840000.0 * a;
      double dist = FLT_MAX;
      if (disc != 0.0) {
        const double hit = std::sqrt(disc) / (2.0 * a);
        hx = hit * nx;
        hy = hit * ny;
        hz = hit * nz;
        dist = std::fabs(axis == 0 ? hx : (axis == 1 ? hy : hz));
      }
      const int32_t b = brightnessForDistance(dist);
      const Fixed16 u = wrapShiftLeft(lowWordOfTruncation(0.1 * (hz + hx)), 16);
      const Fixed16 v = wrapShiftLeft(lowWordOfTruncation(0.1 * (hz + hy)), 16);
      grid.set(gx / 8, row, u, v, wrapShiftLeft(b, 8));
    }
  }
}

void VLM_BoxFDTunnel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {1}) || !hasFunctions(functions, {0}) || !hasInputs(inputs, {0})) return;
  if (!out.hasSize(512, 256) || inputs[0]->pixelCount() < SignedShading::kMinTexels) return;
  NodeGrid& grid = sharedState().fdTunnel.grid;
  castRays(valueOf(functions, 0), grid);
  drawNodeGrid<SignedShading>(grid, inputs[0]->pixels, out);
}
