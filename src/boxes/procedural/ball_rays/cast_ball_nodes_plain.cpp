/*
 * Fills the ball's node grid one ray at a time through castNodeRaysPlain, and chooses per call
 * between that loop and the vector tier.
 */
#include "boxes/procedural/ball_rays/cast_ball_nodes.h"

#include "boxes/procedural/VLM_BoxFDBoule.h"
#include "boxes/procedural/node_rays/node_rays.h"
#include "simd/level_code.h"

void castBallNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  castNodeRaysPlain(axes, cam, grid,
                    [](const Vec3f& n, const Vec3f& c) { return VLM_BoxFDBoule::castSphereRay(n, c); });
}

simd::KernelTable<CastBallNodesEntry> castBallNodesTiers() {
#if defined(VELMOR_X86)
  return {.plain = castBallNodesPlain, .avx2 = avx2::castBallNodesAvx2};
#else
  // Without x86 the plain loop is the only tier named, so it must be able to serve every level.
  return {.plain = castBallNodesPlain};
#endif
}

void castBallNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  static const simd::KernelTable<CastBallNodesEntry> tiers = castBallNodesTiers();
  simd::pick(tiers)(axes, cam, grid);
}
