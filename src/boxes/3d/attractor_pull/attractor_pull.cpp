/*
 * Routes each pull computation through a table of interchangeable kernels, so callers of
 * pullForces need not know which tier runs.
 */
#include "boxes/3d/attractor_pull/attractor_pull.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace attractor_pull {

const simd::KernelTable<PullForcesEntry>& pullForcesTable() {
  // Built once, on the first call; without VELMOR_X86 only the plain entry is named.
  static const simd::KernelTable<PullForcesEntry> table{
      .plain = pullForcesPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::pullForcesAvx2,
      .avx512 = avx512::pullForcesAvx512,
#endif
  };
  return table;
}

void pullForces(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                double* forces) {
  simd::pick(pullForcesTable())(positions, count, attractors, attractorCount, forces);
}

}  // namespace attractor_pull
