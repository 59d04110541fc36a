/*
 * Casts the wall's rays over the node grid: castWallNodes runs the tier picked from its table, and
 * the plain tier hands VLM_BoxFDVoxel::castWallRay to castNodeRaysPlain as the cast for a node.
 */
#include "boxes/procedural/wall_rays/cast_wall_nodes.h"

#include "boxes/procedural/VLM_BoxFDVoxel.h"
#include "boxes/procedural/node_rays/node_rays.h"
#include "simd/level_code.h"

void castWallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  castNodeRaysPlain(axes, cam, grid,
                    [](const Vec3f& n, const Vec3f& c) { return VLM_BoxFDVoxel::castWallRay(n, c); });
}

simd::KernelTable<CastWallNodesEntry> castWallNodesTiers() {
#if defined(VELMOR_X86)
  return {.plain = castWallNodesPlain, .avx2 = avx2::castWallNodesAvx2, .avx512 = avx512::castWallNodesAvx512};
#else
  return {.plain = castWallNodesPlain};
#endif
}

void castWallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  // Built on the first call and kept, so later calls only pick.
  static const simd::KernelTable<CastWallNodesEntry> tiers = castWallNodesTiers();
  simd::pick(tiers)(axes, cam, grid);
}
