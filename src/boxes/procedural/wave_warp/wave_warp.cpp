/*
 * Derives a warp's integer frame from an intensity and an angle, so the trigonometry runs once per
 * frame instead of per pixel, and passes frame and buffers to the kernel picked from a tier table.
 */
#include "boxes/procedural/wave_warp/wave_warp.h"

#include "math/correctly_rounded.h"
#include "math/fixed_point.h"

namespace wave_warp {

WaveFrame waveFrame(float intensity, float angle) {
  WaveFrame f{};
  f.strength = truncateToInt32(intensity * 655360.0);
  const double theta = intensity * 3.14;
  const double a = f.strength;
  // In effect 256 a (1 - cos theta): 0 at intensity 0, nearly 512 a at intensity 1.
  f.phaseX = truncateToInt32(256.0 * a - 256.0 * a * correctly_rounded::cos(theta));
  f.phaseY = truncateToInt32(128.0 * a - 128.0 * a * correctly_rounded::sin(theta));
  // The steps are differences of points on a 512-radius circle at Z + 4.71
  // and Z + 1.57 (not 3 pi / 2 and pi / 2), times 4096 / 512 = 8.
  const double z = angle;
  const double kc = 512.0 * correctly_rounded::cos(z);
  // Rounded to float while kc stays double; rowV and both V steps share this value, and widening
  // it could change what they truncate to.
  const float ks = static_cast<float>(512.0 * correctly_rounded::sin(z));
  f.rowU = truncateToInt32(4096.0 * kc);
  f.rowV = truncateToInt32(4096.0 * ks);
  // At angle 0, kc is 512 and 512 cos(4.71) about -1.22, so this is -513.22 * 8, truncated to
  // -4105.
  f.rowStepU = truncateToInt32((512.0 * correctly_rounded::cos(z + 4.71) - kc) * 8.0);
  f.rowStepV = truncateToInt32((512.0 * correctly_rounded::sin(z + 4.71) - ks) * 8.0);
  f.columnStepU = truncateToInt32((512.0 * correctly_rounded::cos(z + 1.57) - kc) * 8.0);
  f.columnStepV = truncateToInt32((512.0 * correctly_rounded::sin(z + 1.57) - ks) * 8.0);
  return f;
}

const simd::KernelTable<WaveWarpEntry>& waveWarpTable() {
  static const simd::KernelTable<WaveWarpEntry> table{
      .plain = waveWarpPlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::waveWarpSse2,
      .avx2 = avx2::waveWarpAvx2,
#endif
  };
  return table;
}

void waveWarp(uint32_t* target, int32_t width, int32_t height, const uint32_t* source, const int8_t* wave,
              const WaveFrame& frame) {
  simd::pick(waveWarpTable())(target, width, height, source, wave, frame);
}

}  // namespace wave_warp
