#include "boxes/procedural/VLM_BoxSprite.h"

#include <cmath>

#include "platform/messages.h"
#include "raster/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

constexpr size_t kMaxModeWord = 31;
constexpr int32_t kWaveSourceWidth = 512;
constexpr int32_t kWaveSourceHeight = 256;

// wave[i] = trunc(127 sin(i * 6.283 / 256)); 6.283 is the table's own
// constant, not 2 pi.
const int8_t* waveTable() {
  SharedState::SpriteState& state = sharedState().sprite;
  if (!state.waveBuilt) {
    for (int32_t i = 0; i < 256; ++i) {
      state.wave[i] = static_cast<int8_t>(truncateToInt32(127.0 * std::sin(i * 6.283 / 256.0)));
    }
    state.waveBuilt = true;
  }
  return state.wave;
}

// One displacement, -16..15: the wave sampled at the phase-shifted
// coordinate, all 32-bit wrap-around.
inline int32_t waveDisplacement(const int8_t* wave, int32_t coordinate, int32_t strength, int32_t phase) {
  const int32_t index = arithmeticShiftRight(wrapSub(wrapMul(arithmeticShiftRight(coordinate, 12), strength), phase), 16);
  return arithmeticShiftRight(wave[index & 255], 3);
}

}  // namespace

int32_t VLM_BoxSprite::init(const std::string& params) {
  TextReader reader(params);
  const std::string_view word = reader.readWord(kMaxModeWord);
  constexpr std::string_view kModeWords[] = {"put", "add", "sub", "inc", "vague"};
  for (int32_t i = 0; i < 5; ++i) {
    if (word == kModeWords[i]) {
      mode_ = i;
      return 0;
    }
  }
  showParameterError("VLM_BoxSprite MODE non valide!!");
  return 1;
}

void VLM_BoxSprite::waveWarp(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle) {
  if (out.pixels == nullptr || !source.hasSize(kWaveSourceWidth, kWaveSourceHeight)) return;
  const int8_t* wave = waveTable();

  const int32_t strength = truncateToInt32(intensity * 655360.0);
  const double theta = intensity * 3.14;
  const double a = strength;
  const int32_t phaseX = truncateToInt32(256.0 * a - 256.0 * a * std::cos(theta));
  const int32_t phaseY = truncateToInt32(128.0 * a - 128.0 * a * std::sin(theta));

  // The rotated frame in 20.12 fixed point. The steps are differences of
  // points on a 512-radius circle at Z + 4.71 and Z + 1.57 (not 3 pi / 2 and
  // pi / 2), times 4096 / 512 = 8.
  const double z = angle;
  const double kc = 512.0 * std::cos(z);
  const float ks = static_cast<float>(512.0 * std::sin(z));
  int32_t rowU = truncateToInt32(4096.0 * kc);
  int32_t rowV = truncateToInt32(4096.0 * ks);
  const int32_t rowStepU = truncateToInt32((512.0 * std::cos(z + 4.71) - kc) * 8.0);
  const int32_t rowStepV = truncateToInt32((512.0 * std::sin(z + 4.71) - ks) * 8.0);
  const int32_t columnStepU = truncateToInt32((512.0 * std::cos(z + 1.57) - kc) * 8.0);
  const int32_t columnStepV = truncateToInt32((512.0 * std::sin(z + 1.57) - ks) * 8.0);

  uint32_t* target = out.pixels;
  for (int32_t r = 0; r < out.height; ++r) {
    // Row 0 already uses one row step.
    rowU = wrapAdd(rowU, rowStepU);
    rowV = wrapAdd(rowV, rowStepV);
    int32_t u = rowU;
    int32_t v = rowV;
    for (int32_t q = 0; q < out.width; ++q) {
      const int32_t dy = waveDisplacement(wave, v, strength, phaseY);
      const int32_t dx = waveDisplacement(wave, u, strength, phaseX);
      *target++ = source.pixels[((r + dy) & (kWaveSourceHeight - 1)) * kWaveSourceWidth +
                                ((q + dx) & (kWaveSourceWidth - 1))];
      u = wrapAdd(u, columnStepU);
      v = wrapAdd(v, columnStepV);
    }
  }
}

void VLM_BoxSprite::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {4, 3}) || !hasFunctions(functions, {0, 1, 2}) || !hasInputs(inputs, {0})) return;
  const VLM_Surface& sprite = *inputs[0];
  const int32_t x = truncateToInt32(valueOf(functions, 0));
  const int32_t y = truncateToInt32(valueOf(functions, 1));
  const float zoom = valueOf(functions, 2);
  const float intensity = valueOf(functions, 3);
  // Not clamped here: an intensity above 1 gives a weight above 255, which
  // the blits clamp.
  const int32_t weight = truncateToInt32(intensity * 255.0f);
  // The cheaper members are picked on exact equality with 1.
  const bool fullIntensity = intensity == 1.0f;
  const bool unzoomed = zoom == 1.0f;
  switch (mode_) {
    case kPut:
      if (fullIntensity && unzoomed) {
        out.centerPut(sprite, x, y);
      } else if (fullIntensity) {
        out.zoomPut(sprite, x, y, zoom);
      } else if (unzoomed) {
        out.centerPutWeighted(sprite, x, y, weight);
      } else {
        out.zoomPutWeighted(sprite, x, y, zoom, weight);
      }
      break;
    case kAdd:
      if (fullIntensity && unzoomed) {
        out.centerAdd(sprite, x, y);
      } else if (fullIntensity) {
        out.zoomAdd(sprite, x, y, zoom);
      } else if (unzoomed) {
        out.centerAddWeighted(sprite, x, y, weight);
      } else {
        out.zoomAddWeighted(sprite, x, y, zoom, weight);
      }
      break;
    case kSub:
      // No unscaled or unweighted subtract exists: always the zoomed member.
      out.zoomSubWeighted(sprite, x, y, zoom, weight);
      break;
    case kInc:
      if (unzoomed) {
        out.centerIncWeighted(sprite, x, y, weight);
      } else {
        out.zoomIncWeighted(sprite, x, y, zoom, weight);
      }
      break;
    case kVague:
      waveWarp(out, sprite, intensity, zoom);
      break;
    default:
      break;
  }
}
