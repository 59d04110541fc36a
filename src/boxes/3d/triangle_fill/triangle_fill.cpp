#include "boxes/3d/triangle_fill/triangle_fill.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace triangle_fill {

const simd::KernelTable<TexturedTrianglesEntry>& texturedTrianglesTiers() {
  static const simd::KernelTable<TexturedTrianglesEntry> table{
      fillTexturedTrianglesPlain, fillTexturedTrianglesScalar, nullptr,
#if defined(VELMOR_X86)
      avx2::fillTexturedTrianglesAvx2,
#else
      nullptr,
#endif
      nullptr};
  return table;
}

const simd::KernelTable<TexturedTrianglesEntry>& wideTexturedTrianglesTiers() {
  static const simd::KernelTable<TexturedTrianglesEntry> table{
      fillTexturedTrianglesWidePlain, fillTexturedTrianglesWideScalar, nullptr,
#if defined(VELMOR_X86)
      avx2::fillTexturedTrianglesWideAvx2, avx512::fillTexturedTrianglesWideAvx512
#else
      nullptr, nullptr
#endif
  };
  return table;
}

const simd::KernelTable<SpanStepsEntry>& spanStepDivisionTiers() {
  static const simd::KernelTable<SpanStepsEntry> table{divideSpanStepsPlain, divideSpanStepsScalar, nullptr,
#if defined(VELMOR_X86)
                                                       avx2::divideSpanStepsAvx2, avx512::divideSpanStepsAvx512
#else
                                                       nullptr, nullptr
#endif
  };
  return table;
}

}  // namespace triangle_fill

void fillTexturedTriangles(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                           int32_t count) {
  simd::pick(triangle_fill::texturedTrianglesTiers())(texture, dst, triangles, count);
}

void fillTexturedTrianglesWide(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                               int32_t count) {
  simd::pick(triangle_fill::wideTexturedTrianglesTiers())(texture, dst, triangles, count);
}
