#include "boxes/procedural/ball_rays/cast_ball_nodes.h"

#include "boxes/procedural/VLM_BoxFDBoule.h"
#include "simd/level_code.h"

void castBallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  for (int32_t gy = 0; gy <= 256; gy += 8) {
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const NodeValue node = VLM_BoxFDBoule::castSphereRay(nodeRay(axes, gx, gy), cam);
      grid.set(gx / 8, gy / 8, node.u, node.v, node.brightness);
    }
  }
}

simd::KernelTable<CastBallNodesEntry> castBallNodesTiers() {
#if defined(VELMOR_X86)
  return {.plain = castBallNodesPlain, .avx2 = avx2::castBallNodesAvx2};
#else
  return {.plain = castBallNodesPlain};
#endif
}

void castBallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  static const simd::KernelTable<CastBallNodesEntry> tiers = castBallNodesTiers();
  simd::pick(tiers)(axes, cam, grid);
}
