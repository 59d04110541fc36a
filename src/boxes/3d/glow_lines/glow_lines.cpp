/*
 * Sends a batch of glow lines to one of the tiers listed in a shared table.
 */
#include "boxes/3d/glow_lines/glow_lines.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace glow_lines {

const simd::KernelTable<DrawGlowLinesEntry>& drawGlowLinesTable() {
  // No AVX2 kernel is named here, so that member keeps its default value.
  static const simd::KernelTable<DrawGlowLinesEntry> table{
      .plain = drawGlowLinesPlain,
      .scalar = drawGlowLinesScalar,
#if defined(VELMOR_X86)
      .avx512 = avx512::drawGlowLinesAvx512,
#endif
  };
  return table;
}

void drawGlowLines(uint32_t* frame, const GlowLine* lines, int32_t count) {
  simd::pick(drawGlowLinesTable())(frame, lines, count);
}

}  // namespace glow_lines
