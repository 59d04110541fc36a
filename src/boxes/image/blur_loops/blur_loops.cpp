/*
 * Routes both blur passes: each public call hands its table of kernels to simd::pick and runs the
 * returned entry on the pixels in place.
 */
#include "boxes/image/blur_loops/blur_loops.h"

namespace blur_loops {

const simd::KernelTable<SmearRowsEntry>& smearRowsTable() {
  // Built once, on the first call, so the returned reference stays valid.
  static const simd::KernelTable<SmearRowsEntry> table{
      .plain = smearRowsPlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::smearRowsSse2,
      .avx2 = avx2::smearRowsAvx2,
      .avx512 = avx512::smearRowsAvx512,
#endif
  };
  return table;
}

const simd::KernelTable<SmearColumnsEntry>& smearColumnsTable() {
  static const simd::KernelTable<SmearColumnsEntry> table{
      .plain = smearColumnsPlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::smearColumnsSse2,
      .avx2 = avx2::smearColumnsAvx2,
      .avx512 = avx512::smearColumnsAvx512,
#endif
  };
  return table;
}

void smearRows(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  // Of 45 rows 512 wide, the AVX-512 entry smears 24, AVX2 16 and the plain loop 5.
  simd::pick(smearRowsTable())(pixels, width, height, weightLeft, weightCurrent);
}

void smearColumns(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                  const uint32_t* weightUp) {
  // Both weight arrays need width entries; at width 20, AVX-512 blends 16 columns together and 4
  // singly.
  simd::pick(smearColumnsTable())(pixels, width, height, weightOwn, weightUp);
}

}  // namespace blur_loops
