/*
 * Sends each call to the tier simd::pick chooses from a table that is built once, on first use;
 * without VELMOR_X86 the table names only the plain loop.
 */
#include "boxes/procedural/voxel_march/voxel_march.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace voxel_march {

const simd::KernelTable<MarchRaysEntry>& marchRaysTable() {
  static const simd::KernelTable<MarchRaysEntry> table{
      .plain = marchRaysPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::marchRaysAvx2,
      .avx512 = avx512::marchRaysAvx512,
#endif
  };
  return table;
}

void marchRays(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours) {
  simd::pick(marchRaysTable())(volume, rays, count, colours);
}

}  // namespace voxel_march
