// The plain tier of tunnel_rays: one node at a time.

#include <cfloat>
#include <cmath>

#include "boxes/procedural/tunnel_rays/tunnel_rays.h"
#include "boxes/procedural/tunnel_rays/tunnel_rays_setup.h"

namespace tunnel_rays {

void castTunnelNodesPlain(const Camera& camera, NodeGrid& grid) {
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

}  // namespace tunnel_rays
