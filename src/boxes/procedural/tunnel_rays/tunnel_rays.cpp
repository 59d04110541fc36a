/*
 * Casts a frame's node grid through the implementation simd::pick selects from a table built on
 * first use, with an AVX2 entry on x86 only.
 */
#include "boxes/procedural/tunnel_rays/tunnel_rays.h"

namespace tunnel_rays {

const simd::KernelTable<CastTunnelNodesEntry>& castTunnelNodesTable() {
  static const simd::KernelTable<CastTunnelNodesEntry> table{
      .plain = castTunnelNodesPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::castTunnelNodesAvx2,
#endif
  };
  return table;
}

void castTunnelNodes(const Camera& camera, NodeGrid& grid) { simd::pick(castTunnelNodesTable())(camera, grid); }

}  // namespace tunnel_rays
