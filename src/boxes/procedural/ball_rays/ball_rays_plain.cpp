// The plain tier of ball_rays: castSphereRay, one node at a time.

#include <cmath>

#include "boxes/procedural/ball_rays/ball_rays.h"
#include "boxes/procedural/ball_rays/ball_rays_setup.h"
#include "boxes/procedural/node_rays/node_rays.h"
#include "math/fixed_point.h"

namespace ball_rays {

NodeValue castSphereRay(const Vec3f& n, const Vec3f& cam) {
  // The miss values: a texel far off any wrap and a lift of 1.
  constexpr NodeValue kMiss{0x7F000000, 0x7F000000, 256};
  const float qa = static_cast<float>(static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y +
                                      static_cast<double>(n.z) * n.z);
  const float qb = static_cast<float>(
      2.0 * (static_cast<double>(n.x) * cam.x + static_cast<double>(n.y) * cam.y + static_cast<double>(n.z) * cam.z));
  const float qc = static_cast<float>(static_cast<double>(cam.x) * cam.x + static_cast<double>(cam.y) * cam.y +
                                      static_cast<double>(cam.z) * cam.z - kRadius * kRadius);
  const double qbSquared = static_cast<float>(static_cast<double>(qb) * qb);
  const double disc = qbSquared - 4.0 * qa * static_cast<double>(qc);
  if (!(disc > 0.0)) return kMiss;  // also NaN
  const double s = std::sqrt(disc);
  double along = (-qb - s) / (2.0 * qa);
  if (along < 0.0) along = (s - qb) / (2.0 * qa);
  if (!(along > 0.0)) return kMiss;
  const double hx = cam.x + along * n.x;
  const double hy = cam.y + along * n.y;
  const double hz = cam.z + along * n.z;
  NodeValue node;
  // The texture column is the azimuth, mirrored; the row 0.03 per unit of height.
  node.u = azimuthColumn(hx, hy);
  node.v = truncateToInt32(hz * 9830400.0 / kRadius);
  node.brightness = 0;
  return node;
}

void castBallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  node_rays::castNodeRaysPlain(axes, cam, grid, castSphereRay);
}

}  // namespace ball_rays
