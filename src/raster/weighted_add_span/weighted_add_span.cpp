/*
 * Routes a span to the pixel loop that simd::pick selects from a table of function pointers, so
 * that callers need not know which vector level runs; a build without VELMOR_X86 has only the
 * plain entry to offer.
 */
#include "raster/weighted_add_span/weighted_add_span.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace weighted_add_span {

const simd::KernelTable<AddWeightedSpanEntry>& addWeightedSpanTable() {
  static const simd::KernelTable<AddWeightedSpanEntry> table{
      .plain = addWeightedSpanPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::addWeightedSpanAvx2,
      .avx512 = avx512::addWeightedSpanAvx512,
#endif
  };
  return table;
}

AddWeightedSpanEntry addWeightedSpanTier() { return simd::pick(addWeightedSpanTable()); }

void addWeightedSpan(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                     uint32_t weight) {
  addWeightedSpanTier()(source, u, step, destination, count, weight);
}

}  // namespace weighted_add_span
