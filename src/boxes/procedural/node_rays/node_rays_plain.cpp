// The plain tier of node_rays: nodeRay, one lane at a time.

#include "boxes/procedural/node_rays/node_rays.h"

namespace node_rays {

void nodeRayRowPlain(const CameraAxes& axes, int32_t gy, NodeRayRow& row) {
  for (int32_t lane = 0; lane < kNodeRowLanes; ++lane) {
    const Vec3f ray = nodeRay(axes, lane * 8, gy);
    row.x[lane] = ray.x;
    row.y[lane] = ray.y;
    row.z[lane] = ray.z;
  }
}

}  // namespace node_rays
