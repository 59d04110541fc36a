#include "boxes/3d/glow_lines/glow_lines.h"

#include "simd/kernel_table.h"

namespace glow_lines {

const simd::KernelTable<DrawGlowLinesEntry>& drawGlowLinesTiers() {
  static const simd::KernelTable<DrawGlowLinesEntry> table{.plain = drawGlowLinesPlain,
                                                           .scalar = drawGlowLinesScalar};
  return table;
}

void drawGlowLines(uint32_t* frame, const GlowLine* lines, int32_t count) {
  simd::pick(drawGlowLinesTiers())(frame, lines, count);
}

}  // namespace glow_lines
