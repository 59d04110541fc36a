// The plain tier of wall_rays: castWallRay, one node at a time.

#include <cmath>

#include "boxes/procedural/node_rays/node_rays.h"
#include "boxes/procedural/wall_rays/wall_rays.h"
#include "boxes/procedural/wall_rays/wall_rays_setup.h"
#include "math/correctly_rounded.h"
#include "math/fixed_point.h"

namespace wall_rays {

namespace {

double heightField(double x, double z) {
  return 100.0 * correctly_rounded::sin(kWave * z + kPhase) * correctly_rounded::cos(kWave * x + kPhase);
}

}  // namespace

int32_t brightnessForDistance(double d) {
  const double scaled = 0.05 * d;
  // Distances too large for a 32-bit integer stay white rather than wrap.
  if (scaled >= 255.0) return 255;
  const int32_t lift = truncateToInt32(scaled);
  return lift > 0 ? lift : 0;
}

NodeValue castWallRay(const Vec3f& n, const Vec3f& cam) {
  // A ray parallel to the planes never meets them: white.
  if (n.y == 0.0f) return {0x7F00, 0x7F00, 0xFF00};
  const double plane = n.y > 0.0f ? 1000.0 : -1000.0;
  const double along = (plane - cam.y) / n.y;  // positive: the camera is between the planes
  const double hx = n.x * along + cam.x;
  const double hz = n.z * along + cam.z;
  // One secant step of the height field towards the camera.
  const double w0 = heightField(hx, hz);
  const double r = w0 / cam.y;
  const double ex = cam.x - hx;
  const double ez = cam.z - hz;
  const double w1 = 100.0 * correctly_rounded::cos(kWave * (hx + ex * r) + kPhase) *
                    correctly_rounded::sin(kWave * (hz + ez * r) + kPhase);
  // A flat spot (w1 = 2 w0, in particular w0 = w1 = 0) keeps the first hit
  // instead of dividing zero by zero.
  const double denominator = w1 - 2.0 * w0;
  const double fraction = denominator != 0.0 ? -(w0 / denominator) * r : 0.0;
  const double fx = hx + ex * fraction;
  const double fz = hz + ez * fraction;
  NodeValue node;
  // 10 240 / 65 536: 5/32 of a texel per unit.
  node.u = lowWordOfTruncation(fx * 10240.0);
  node.v = lowWordOfTruncation(fz * 10240.0);
  const double d = std::sqrt((fz - cam.z) * (fz - cam.z) + (fx - cam.x) * (fx - cam.x));
  node.brightness = wrapShiftLeft(brightnessForDistance(d), 8);
  return node;
}

void castWallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  node_rays::castNodeRaysPlain(axes, cam, grid, castWallRay);
}

}  // namespace wall_rays
