/*
 * Draws the twist's rows through the implementation simd::pick selects; the table is a local
 * static built on the first call, with plain and scalar entries everywhere and an AVX2 entry on
 * x86 only.
 */
#include "boxes/procedural/twist_spans/twist_spans.h"

namespace twist_spans {

const simd::KernelTable<DrawTwistRowsEntry>& drawTwistRowsTable() {
  static const simd::KernelTable<DrawTwistRowsEntry> table{
      .plain = drawTwistRowsPlain,
      .scalar = drawTwistRowsScalar,
#if defined(VELMOR_X86)
      .avx2 = avx2::drawTwistRowsAvx2,
#endif
  };
  return table;
}

void drawTwistRows(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                   const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture) {
  simd::pick(drawTwistRowsTable())(tables, angles, widths, textureRows, pixels, texture);
}

}  // namespace twist_spans
