#include "boxes/procedural/VLM_BoxVoxelTunnel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "boxes/procedural/height_map.h"
#include "platform/messages.h"
#include "raster/fixed_point.h"
#include "raster/pixel.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

int32_t VLM_BoxVoxelTunnel::init(const std::string& params) {
  height_ = loadHeightMapOfBox(params, kMapSize);
  buildTables();
  return 0;
}

void VLM_BoxVoxelTunnel::buildTables() {
  if (height_.empty()) height_.assign(static_cast<size_t>(kMapSize) * kMapSize, 0);
  polar_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int32_t row = 0; row < kHeight; ++row) {
    for (int32_t col = 0; col < kWidth; ++col) {
      // The centre is column 255, not 256.
      const double x = col - 255;
      const double y = row - 128;
      const int32_t dist = std::min(255, truncateToInt32(0.7 * std::sqrt(x * x + y * y)));
      // Angle from straight down towards increasing columns; a full turn is
      // 512 units, and straight up (+pi, 512) is clamped to the last column.
      const double theta = std::atan2(x, y);
      const int32_t ang = std::clamp(truncateToInt32(256.0 * theta / std::numbers::pi + 256.0), 0, 511);
      polar_[static_cast<size_t>(row * kWidth + col)] = ang * kHeight + dist;
    }
  }
  // Perspective: landscape row r shows the map row 2 000 000 * 0.02 / r
  // away, with 0.02 taken in single precision as the scale factor is.
  depth_.assign(512, 0);
  const double k = static_cast<double>(0.02f);
  for (int32_t r = 1; r < 512; ++r) {
    const int32_t v = truncateToInt32(2000000.0 * k / r);
    depth_[static_cast<size_t>(r)] = (v & 511) * kMapSize;
  }
  work_.assign(static_cast<size_t>(kWidth) * kHeight, 0xFFFFFFFFu);
}

void VLM_BoxVoxelTunnel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {1, 2}) || !hasFunctions(functions, {0}) || !hasInputs(inputs, {0})) return;
  if (!out.hasSize(kWidth, kHeight) || inputs[0]->pixelCount() < int64_t{kMapSize} * kMapSize) return;
  if (polar_.empty()) return;  // init never ran

  renderLandscape(valueOf(functions, 0), inputs[0]->pixels);
  const int32_t* polar = polar_.data();
  const uint32_t* work = work_.data();
  uint32_t* pixels = out.pixels;
  for (int32_t k = 0; k < kWidth * kHeight; ++k) pixels[k] = work[polar[k]];
}

void VLM_BoxVoxelTunnel::renderLandscape(float t, const uint32_t* texture) {
  const float freq = static_cast<float>(std::sin(static_cast<double>(t)) * 0.05 + 0.06);
  const float amp = static_cast<float>(std::sin(0.53 * t) * 10.0);

  uint32_t* work = work_.data();
  for (int32_t x = 0; x < kWidth; ++x) std::fill(work + x * kHeight, work + x * kHeight + kClearedRows, 0u);
  const int32_t scroll = wrapMul(truncateToInt32(200.0 * t), kMapSize);
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    wobble_[static_cast<size_t>(i)] =
        static_cast<int8_t>(truncateToInt32(static_cast<double>(amp) * std::cos(i * static_cast<double>(freq))));
  }
  // Landscape rows run in the outer loop so that the map and the texture
  // are read along their rows; each column still sees its samples in
  // increasing i, so every span lands as in a column-by-column pass.
  int32_t prev[kWidth];
  std::fill(prev, prev + kWidth, kFirstRow);
  const uint8_t* height = height_.data();
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    const int32_t rowOffset = wrapAdd(wrapAdd(wobble_[static_cast<size_t>(i)], depth_[static_cast<size_t>(i)]), scroll);
    // Far rows darken by m, near rows brighten by j, rows in between keep
    // the texel word unchanged.
    const int32_t j = 2 * i - 220;
    const uint32_t m = static_cast<uint32_t>(std::max(0, 570 - 8 * i));
    for (int32_t x = 0; x < kWidth; ++x) {
      // The sum wraps around the 512 x 512 map; a column overflow carries
      // into the next map row.
      const int32_t idx = wrapAdd(rowOffset, x) & 0x3FFFF;
      const int32_t h = std::clamp(i - ((height[idx] * i) >> 9), 0, 255);
      const int32_t before = prev[x];
      if (h == before) continue;
      uint32_t colour = texture[idx];
      if (j < -70) {
        colour = subPixelsSaturated(colour & 0xFFFFFFu, makePixel(m, m, m));
      } else if (j > 0) {
        colour = makePixel(static_cast<uint32_t>(clampChannel(static_cast<int32_t>(redOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(greenOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(blueOf(colour)) + j)));
      }
      uint32_t* column = work + x * kHeight;
      std::fill(column + std::min(h, before), column + std::max(h, before), colour);
      prev[x] = h;
    }
  }
}
