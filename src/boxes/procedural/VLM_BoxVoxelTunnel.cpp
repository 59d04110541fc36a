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
  TextReader reader(params);
  const std::string fileName(reader.readWord(255));
  height_.assign(static_cast<size_t>(kMapSize) * kMapSize, 0);
  if (loadHeightMap(fileName, height_.data(), kMapSize, kMapSize) != 0) fatalError("FICHIER NON TROUVE");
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
      polar_[static_cast<size_t>(row * kWidth + col)] = dist * kWidth + ang;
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
  std::fill(work, work + kClearedRows * kWidth, 0u);
  const int32_t scroll = wrapMul(truncateToInt32(200.0 * t), kMapSize);
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    wobble_[static_cast<size_t>(i)] =
        static_cast<int8_t>(truncateToInt32(static_cast<double>(amp) * std::cos(i * static_cast<double>(freq))));
  }
  // Per landscape row: the map offset without the column, and how the
  // texel is lit (darkened far away, brightened near).
  int32_t rowOffset[kLastRow + 1];
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    rowOffset[i] = wrapAdd(wrapAdd(wobble_[static_cast<size_t>(i)], depth_[static_cast<size_t>(i)]), scroll);
  }
  const uint8_t* height = height_.data();
  for (int32_t x = 0; x < kWidth; ++x) {
    int32_t prev = kFirstRow;
    for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
      // The sum wraps around the 512 x 512 map; a column overflow carries
      // into the next map row.
      const int32_t idx = wrapAdd(rowOffset[i], x) & 0x3FFFF;
      const int32_t h = std::clamp(i - ((height[idx] * i) >> 9), 0, 255);
      if (h == prev) continue;
      uint32_t colour = texture[idx];
      const int32_t j = 2 * i - 220;
      if (j < -70) {
        const uint32_t m = static_cast<uint32_t>(std::max(0, 570 - 8 * i));
        colour = subPixelsSaturated(colour & 0xFFFFFFu, makePixel(m, m, m));
      } else if (j > 0) {
        colour = makePixel(static_cast<uint32_t>(clampChannel(static_cast<int32_t>(redOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(greenOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(blueOf(colour)) + j)));
      }
      const int32_t top = std::min(h, prev);
      const int32_t bottom = std::max(h, prev);
      uint32_t* cell = work + top * kWidth + x;
      for (int32_t row = top; row < bottom; ++row, cell += kWidth) *cell = colour;
      prev = h;
    }
  }
}
