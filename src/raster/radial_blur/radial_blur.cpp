#include "raster/radial_blur/radial_blur.h"

#include <algorithm>

#include "raster/VLM_Surface.h"
#include "raster/radial_blur/radial_blur_setup.h"

namespace radial_blur {

const FractionTable& fractionTable() {
  static FractionTable table;
  static const bool built = [] {
    for (int32_t major = 1; major < kGridWidth; ++major) {
      for (int32_t minor = 0; minor < std::min(major, kGridHeight); ++minor) {
        table.entries[major][minor] = static_cast<uint16_t>(crossingFraction(minor, major));
      }
    }
    return true;
  }();
  (void)built;
  return table;
}

const simd::KernelTable<BlurFrameEntry>& blurFrameTable() {
  static const simd::KernelTable<BlurFrameEntry> table{
      .plain = blurFramePlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::blurFrameSse2,
      .avx2 = avx2::blurFrameAvx2,
#endif
  };
  return table;
}

void blurFrame(uint32_t* pixels, int32_t cx, int32_t cy) { simd::pick(blurFrameTable())(pixels, cx, cy); }

}  // namespace radial_blur

void VLM_Surface::radialBlur(int32_t cx, int32_t cy) {
  // The passes are laid out on the 512 x 256 frame grid (row stride, edges
  // and centre range); any other surface is left alone rather than read
  // beyond its pixels.
  if (!hasSize(radial_blur::kGridWidth, radial_blur::kGridHeight)) return;
  cx = std::clamp(cx, 2, radial_blur::kGridWidth - 2);
  cy = std::clamp(cy, 2, radial_blur::kGridHeight - 2);
  radial_blur::blurFrame(pixels, cx, cy);
}

void VLM_Surface::prepareRadialBlur() { radial_blur::fractionTable(); }
