/*
 * Gathers the dispersion tiers in one table and runs each call through the entry simd::pick takes
 * from it.
 */
#include "boxes/image/dispersion/dispersion.h"

namespace dispersion {

const simd::KernelTable<DisperseEntry>& disperseTable() {
  // Initialised once, on the first call; later calls return the same table.
  static const simd::KernelTable<DisperseEntry> table{
      .plain = dispersePlain,
      .scalar = disperseScalar,
#if defined(VELMOR_X86)
      .sse2 = sse2::disperseSse2,
      .avx2 = avx2::disperseAvx2,
#endif
  };
  return table;
}

void disperse(uint32_t* target, const uint32_t* source, const uint32_t* map, int32_t width, int32_t height,
              uint32_t pull) {
  simd::pick(disperseTable())(target, source, map, width, height, pull);
}

}  // namespace dispersion
