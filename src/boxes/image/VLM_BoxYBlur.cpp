/*
 * Blurs a picture downward by turning a strength into fixed-point weights, where 65535 stands for
 * 1.0, and passing them to smearColumns. init picks the mode from the parameter text, and process
 * uses it on each call. The uniform mode gives all columns the same weights, the brightening mode
 * computes them per column.
 */
#include "boxes/image/VLM_BoxYBlur.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/messages.h"
#include "base/number_fields.h"
#include "boxes/image/blur_loops/blur_loops.h"
#include "math/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

namespace {
constexpr int32_t kGridWidth = 512;
constexpr int32_t kGridHeight = 256;

double eighthPower(double value) {
  const double squared = value * value;
  const double fourth = squared * squared;
  return fourth * fourth;
}

void clearTopRow(VLM_Surface& out) { std::fill_n(out.pixels, kGridWidth, 0u); }

void uniformPass(VLM_Surface& out, float strength) {
  // Strength 0 gives e = 1, so weights 65535 and 0. Strength 1 gives e = 0.5^8 = 1/256, so 255 and
  // 65279: nearly everything comes from above.
  const double x = std::clamp(static_cast<double>(strength), 0.0, 1.0);
  const double e = eighthPower(1.0 - x * 0.5);
  const auto weightCurrent = static_cast<uint32_t>(truncateToInt32(e * 65535.0));
  const auto weightUp = static_cast<uint32_t>(truncateToInt32((1.0 - e) * 65535.0));
  std::array<uint32_t, kGridWidth> weightsCurrent;
  std::array<uint32_t, kGridWidth> weightsUp;
  weightsCurrent.fill(weightCurrent);
  weightsUp.fill(weightUp);
  clearTopRow(out);
  blur_loops::smearColumns(out.pixels, kGridWidth, kGridHeight, weightsCurrent.data(), weightsUp.data());
}

void brighteningPass(VLM_Surface& out, float strength) {
  // Squaring drops the sign, so -1 blurs like 1.
  const double q = static_cast<double>(strength) * static_cast<double>(strength);
  const double k = 0.4 * q;  // strength is not clamped in this mode
  // Column weights, weakest blur at column 256. They sum to 1.03 rather
  // than 1, so bright areas grow about 3 % per row until they saturate.
  std::array<uint32_t, kGridWidth> weightCurrent;
  std::array<uint32_t, kGridWidth> weightUp;
  for (int32_t i = 0; i < kGridWidth; ++i) {
    const double r = std::min(std::sqrt(std::fabs((i - 256) * q) * 0.015625), 1.0);
    // At strength 1, column 280 has r = 0.61 and k = 0.4, so d clamps to 0 and the pixel's own
    // value no longer counts.
    const double d = std::clamp(1.0 - r - k, 0.0, 1.0);
    const double e = eighthPower(d);
    weightCurrent[i] = static_cast<uint32_t>(truncateToInt32(e * 65535.0f));
    weightUp[i] = static_cast<uint32_t>(truncateToInt32((1.03 - e) * 65535.0));
  }
  // This must precede the smear, which starts at row 1 and reads row 0 as its first upper
  // neighbour.
  clearTopRow(out);
  blur_loops::smearColumns(out.pixels, kGridWidth, kGridHeight, weightCurrent.data(), weightUp.data());
}
}  // namespace

int32_t VLM_BoxYBlur::init(const std::string& params) {
  int32_t number = 0;
  // Text without a leading number, or with 0, leaves mode_ unchanged.
  if (readNumbers(params, number) == 1 && number != 0) mode_ = Mode::Brightening;
  // Checking only adds a warning; the mode is already settled, and init returns 0 either way.
  if (checking()) {
    TextReader reader(params);
    const std::string_view word = reader.readWord(params.size());
    if (!word.empty() && word != "0" && word != "1") {
      reportProblem(Severity::Warning, "mode `" + std::string(word) + "` is read as mode " +
                                           (mode_ == Mode::Brightening ? "1" : "0") +
                                           " (a number other than 0 is mode 1, no number mode 0)");
    }
  }
  return 0;
}

void VLM_BoxYBlur::verticalBlurPass(VLM_Surface& out, float strength, Mode mode) {
  if (mode == Mode::Uniform) {
    uniformPass(out, strength);
  } else {
    brighteningPass(out, strength);
  }
}

void VLM_BoxYBlur::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  verticalBlurPass(out, valueOf(functions, 0), mode_);
}
