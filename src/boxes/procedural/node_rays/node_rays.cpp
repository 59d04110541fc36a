/*
 * Routes one node row's rays to the tier simd::pick selects from the table.
 */
#include "boxes/procedural/node_rays/node_rays.h"

namespace node_rays {

const simd::KernelTable<NodeRayRowEntry>& nodeRayRowTable() {
  // Built once, on first use; without VELMOR_X86 only plain is named.
  static const simd::KernelTable<NodeRayRowEntry> table{
      .plain = nodeRayRowPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::nodeRayRowAvx2,
#endif
  };
  return table;
}

void nodeRayRow(const CameraAxes& axes, int32_t gy, NodeRayRow& row) { simd::pick(nodeRayRowTable())(axes, gy, row); }

}  // namespace node_rays
