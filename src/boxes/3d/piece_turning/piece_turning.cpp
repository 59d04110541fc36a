/*
 * Passes each turnPieces call to the tier that simd::pick takes from a table of entry points.
 */
#include "boxes/3d/piece_turning/piece_turning.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace piece_turning {

const simd::KernelTable<TurnPiecesEntry>& turnPiecesTable() {
  // Built once, on the first call, and kept, so the returned reference stays valid; without
  // VELMOR_X86 only plain is set.
  static const simd::KernelTable<TurnPiecesEntry> table{
      .plain = turnPiecesPlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::turnPiecesSse2,
      .avx2 = avx2::turnPiecesAvx2,
#endif
  };
  return table;
}

void turnPieces(const float* cosines, const float* sines, const float* whole, const float* positions, int32_t count,
                float* screen, uint8_t* drawable) {
  simd::pick(turnPiecesTable())(cosines, sines, whole, positions, count, screen, drawable);
}

}  // namespace piece_turning
