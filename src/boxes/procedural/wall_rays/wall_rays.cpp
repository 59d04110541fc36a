/*
 * Runs the wall's node loop in the tier simd::pick chooses on each call, from a function-local
 * static table that is built once, on first use.
 */
#include "boxes/procedural/wall_rays/wall_rays.h"

namespace wall_rays {

const simd::KernelTable<CastWallNodesEntry>& castWallNodesTable() {
  static const simd::KernelTable<CastWallNodesEntry> table{
      .plain = castWallNodesPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::castWallNodesAvx2,
      .avx512 = avx512::castWallNodesAvx512,
#endif
  };
  return table;
}

void castWallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  simd::pick(castWallNodesTable())(axes, cam, grid);
}

}  // namespace wall_rays
