#include "boxes/procedural/wall_rays/cast_wall_nodes.h"

#include "boxes/procedural/VLM_BoxFDVoxel.h"
#include "simd/level_code.h"

void castWallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  for (int32_t gy = 0; gy <= 256; gy += 8) {
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const NodeValue node = VLM_BoxFDVoxel::castWallRay(nodeRay(axes, gx, gy), cam);
      grid.set(gx / 8, gy / 8, node.u, node.v, node.brightness);
    }
  }
}

simd::KernelTable<CastWallNodesEntry> castWallNodesTiers() {
#if defined(VELMOR_X86)
  return {.plain = castWallNodesPlain, .avx2 = avx2::castWallNodesAvx2, .avx512 = avx512::castWallNodesAvx512};
#else
  return {.plain = castWallNodesPlain};
#endif
}

void castWallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  static const simd::KernelTable<CastWallNodesEntry> tiers = castWallNodesTiers();
  simd::pick(tiers)(axes, cam, grid);
}
