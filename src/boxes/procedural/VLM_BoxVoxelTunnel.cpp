/*
 * Draws each frame in three dependent steps: the phase is turned into one map offset per landscape
 * row, the landscape kernel draws into a work image that survives between frames, and a polar
 * table copies that image to the output. The tables are built once, after the height map is in
 * place, and drawing relies on them. A frame that is only advanced takes the first two steps and
 * leaves the output alone.
 */
#include "boxes/procedural/VLM_BoxVoxelTunnel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "base/messages.h"
#include "boxes/procedural/height_map.h"
#include "math/correctly_rounded.h"
#include "math/fixed_point.h"
#include "math/vector_trig/vector_trig.h"
#include "raster/pixel.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

namespace {

// First column whose angle is 256 or more: x is 0 here and negative to its left.
constexpr int32_t kCentreColumn = 255;
// Work-image words of the angles 0 .. 255 (256 rows each).
constexpr int32_t kRightAngles = 256 * VLM_BoxVoxelTunnel::kHeight;

}  // namespace

int32_t VLM_BoxVoxelTunnel::init(const std::string& params) {
  height_ = loadHeightMapOfBox(params, kMapSize);
  // Must follow the load: an empty map is replaced by flat zeros there, while one already present
  // is kept.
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
      const double theta = correctly_rounded::atan2(x, y);
      const int32_t ang = std::clamp(truncateToInt32(256.0 * theta / std::numbers::pi + 256.0), 0, 511);
      // One number addresses the work image, angle times 256 plus distance. Column 355, row 128
      // has x = 100 and y = 0, so distance 70, angle 384 and entry 384 * 256 + 70 = 98374.
      polar_[static_cast<size_t>(row * kWidth + col)] = ang * kHeight + dist;
    }
  }
  polarHalves_.assign(polar_.size(), 0);
  for (size_t k = 0; k < polar_.size(); ++k) {
    const bool rightHalf = static_cast<int32_t>(k % kWidth) >= kCentreColumn;
    // A single entry on the wrong side empties the whole half-size table, and that emptiness is
    // what wrapAroundCentre tests.
    if ((polar_[k] >= kRightAngles) != rightHalf) {
      polarHalves_.clear();
      break;
    }
    // Dropping bit 16 loses nothing, since the column tells the half: 98374 is stored as 32838 and
    // regains 65536 through the right-hand base pointer.
    polarHalves_[k] = static_cast<uint16_t>(polar_[k] & 0xFFFF);
  }
  // Perspective: landscape row r shows the map row 2 000 000 * 0.02 / r
  // away, with 0.02 taken in single precision as the scale factor is.
  depth_.assign(512, 0);
  const double k = static_cast<double>(0.02f);
  // Starts at 1 to avoid dividing by zero; entry 0 stays 0. Single precision matters: row 100
  // gives 399, where a double 0.02 would give 400.
  for (int32_t r = 1; r < 512; ++r) {
    const int32_t v = truncateToInt32(2000000.0 * k / r);
    depth_[static_cast<size_t>(r)] = (v & 511) * kMapSize;
  }
  // Every rebuild also discards what earlier frames left in the work image.
  work_.assign(static_cast<size_t>(kWidth) * kHeight, 0xFFFFFFFFu);
}

void VLM_BoxVoxelTunnel::useHeightMap(std::vector<uint8_t> heights) {
  height_ = std::move(heights);
  // Pads a short map with zeros and cuts a long one, so the map has exactly 512 x 512 entries.
  height_.resize(static_cast<size_t>(kMapSize) * kMapSize, 0);
  buildTables();
}

void VLM_BoxVoxelTunnel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  if (polar_.empty()) return;  // init never ran
  render(out, inputs[0]->pixels, valueOf(functions, 0));
}

// The work image is what lasts: it is drawn, the tunnel around the centre not.
void VLM_BoxVoxelTunnel::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  if (polar_.empty()) return;
  // Same phase and kernel as render's default, so the work image ends up as if the frame had been
  // shown.
  prepareRows(valueOf(functions, 0));
  tunnel_landscape::drawTunnelLandscape(work_.data(), height_.data(), inputs[0]->pixels, rowOffset_.data());
}

void VLM_BoxVoxelTunnel::render(VLM_Surface& out, const uint32_t* texture, float t,
                                tunnel_landscape::DrawTunnelLandscapeEntry landscape) {
  prepareRows(t);
  landscape(work_.data(), height_.data(), texture, rowOffset_.data());
  wrapAroundCentre(out);
}

void VLM_BoxVoxelTunnel::renderPlain(VLM_Surface& out, const uint32_t* texture, float t) {
  // Shares the work image and row tables with render, so a call here changes the state that later
  // frames start from.
  prepareRows(t);
  tunnel_landscape::drawTunnelLandscapePlain(work_.data(), height_.data(), texture, rowOffset_.data());
  wrapAroundCentre(out);
}

void VLM_BoxVoxelTunnel::wrapAroundCentre(VLM_Surface& out) const {
  if (polarHalves_.empty()) {
    wrapAroundCentrePlain(out);
    return;
  }
  const uint16_t* polar = polarHalves_.data();
  const uint32_t* left = work_.data();
  const uint32_t* right = left + kRightAngles;
  uint32_t* pixels = out.pixels;
  for (int32_t row = 0; row < kHeight; ++row, polar += kWidth, pixels += kWidth) {
    for (int32_t col = 0; col < kCentreColumn; ++col) pixels[col] = left[polar[col]];
    for (int32_t col = kCentreColumn; col < kWidth; ++col) pixels[col] = right[polar[col]];
  }
}

void VLM_BoxVoxelTunnel::wrapAroundCentrePlain(VLM_Surface& out) const {
  const int32_t* polar = polar_.data();
  const uint32_t* work = work_.data();
  uint32_t* pixels = out.pixels;
  for (int32_t k = 0; k < kWidth * kHeight; ++k) pixels[k] = work[polar[k]];
}

void VLM_BoxVoxelTunnel::prepareRows(float t) {
  // Between 0.01 and 0.11 radians per row, so the wobble's wavelength changes with the phase.
  const float freq = static_cast<float>(correctly_rounded::sin(static_cast<double>(t)) * 0.05 + 0.06);
  const float amp = static_cast<float>(correctly_rounded::sin(0.53 * t) * 10.0);
  // Whole map rows: t = 1 gives 200 * 512 = 102400, leaving the column to the wobble alone.
  const int32_t scroll = wrapMul(truncateToInt32(200.0 * t), kMapSize);
  // The rows' cosines in one call: the same doubles, through the vector path.
  constexpr int32_t kRows = kLastRow - kFirstRow + 1;
  double angles[kRows];
  double cosines[kRows];
  for (int32_t r = 0; r < kRows; ++r) angles[r] = (kFirstRow + r) * static_cast<double>(freq);
  vector_trig::cosines(angles, cosines, kRows);
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    // The amplitude stays within -10 to 10, so the value fits in int8_t.
    wobble_[static_cast<size_t>(i)] =
        static_cast<int8_t>(truncateToInt32(static_cast<double>(amp) * cosines[i - kFirstRow]));
    rowOffset_[static_cast<size_t>(i)] =
        wrapAdd(wrapAdd(wobble_[static_cast<size_t>(i)], depth_[static_cast<size_t>(i)]), scroll);
  }
}
