/*
 * Sends a grid cast to the tier the current level allows; the table is built on first use, but the
 * tier is picked at every call.
 */
#include "boxes/procedural/ball_rays/ball_rays.h"

namespace ball_rays {

const simd::KernelTable<CastBallNodesEntry>& castBallNodesTable() {
  static const simd::KernelTable<CastBallNodesEntry> table{
      .plain = castBallNodesPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::castBallNodesAvx2,
#endif
  };
  return table;
}

void castBallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  simd::pick(castBallNodesTable())(axes, cam, grid);
}

}  // namespace ball_rays
