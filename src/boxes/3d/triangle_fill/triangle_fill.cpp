/*
 * Binds the fillers' tiers into one kernel table per operation and sends the two public fill calls
 * through simd::pick to an entry of their table. Each table is a function-local static, built on
 * the first call and then shared by reference.
 */
#include "boxes/3d/triangle_fill/triangle_fill.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace triangle_fill {

const simd::KernelTable<TexturedTrianglesEntry>& fillTexturedTrianglesTable() {
  // The avx512 member is not named here and keeps its default, since only the wide filler has such
  // a kernel.
  static const simd::KernelTable<TexturedTrianglesEntry> table{
      .plain = fillTexturedTrianglesPlain,
      .scalar = fillTexturedTrianglesScalar,
#if defined(VELMOR_X86)
      .avx2 = avx2::fillTexturedTrianglesAvx2,
#endif
  };
  return table;
}

const simd::KernelTable<TexturedTrianglesEntry>& fillTexturedTrianglesWideTable() {
  static const simd::KernelTable<TexturedTrianglesEntry> table{
      .plain = fillTexturedTrianglesWidePlain,
      .scalar = fillTexturedTrianglesWideScalar,
#if defined(VELMOR_X86)
      .avx2 = avx2::fillTexturedTrianglesWideAvx2,
      .avx512 = avx512::fillTexturedTrianglesWideAvx512,
#endif
  };
  return table;
}

// No function here dispatches through this table. Its entries work on arrays of kSpanStepLanes
// elements, with divisors of at least 1.
const simd::KernelTable<SpanStepsEntry>& divideSpanStepsTable() {
  static const simd::KernelTable<SpanStepsEntry> table{
      .plain = divideSpanStepsPlain,
      .scalar = divideSpanStepsScalar,
#if defined(VELMOR_X86)
      .avx2 = avx2::divideSpanStepsAvx2,
      .avx512 = avx512::divideSpanStepsAvx512,
#endif
  };
  return table;
}

}  // namespace triangle_fill

void fillTexturedTriangles(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                           int32_t count) {
  // One pick serves the whole list, so the AVX2 kernel can set up triangle k + 1 before drawing k.
  simd::pick(triangle_fill::fillTexturedTrianglesTable())(texture, dst, triangles, count);
}

void fillTexturedTrianglesWide(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                               int32_t count) {
  simd::pick(triangle_fill::fillTexturedTrianglesWideTable())(texture, dst, triangles, count);
}
