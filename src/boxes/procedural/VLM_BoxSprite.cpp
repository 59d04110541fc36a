#include "boxes/procedural/VLM_BoxSprite.h"

#include "boxes/procedural/wave_warp/wave_warp_setup.h"
#include "platform/messages.h"
#include "raster/correctly_rounded.h"
#include "raster/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

constexpr size_t kMaxModeWord = 31;

// wave[i] = trunc(127 sin(i * 6.283 / 256)); 6.283 is the table's own
// constant, not 2 pi.
const int8_t* waveTable() {
  SharedState::SpriteState& state = sharedState().sprite;
  if (!state.waveBuilt) {
    for (int32_t i = 0; i < 256; ++i) {
      state.wave[i] = static_cast<int8_t>(truncateToInt32(127.0 * correctly_rounded::sin(i * 6.283 / 256.0)));
    }
    state.waveBuilt = true;
  }
  return state.wave;
}

}  // namespace

int32_t VLM_BoxSprite::init(const std::string& params) {
  TextReader reader(params);
  const std::string_view word = reader.readWord(kMaxModeWord);
  for (int32_t i = 0; i < 5; ++i) {
    if (word == kContract.modeWords[i]) {
      mode_ = i;
      return 0;
    }
  }
  showParameterError("VLM_BoxSprite MODE non valide!!");
  return 1;
}

namespace {

WaveFrame waveFrame(float intensity, float angle) {
  WaveFrame f{};
  f.strength = truncateToInt32(intensity * 655360.0);
  const double theta = intensity * 3.14;
  const double a = f.strength;
  f.phaseX = truncateToInt32(256.0 * a - 256.0 * a * correctly_rounded::cos(theta));
  f.phaseY = truncateToInt32(128.0 * a - 128.0 * a * correctly_rounded::sin(theta));
  // The steps are differences of points on a 512-radius circle at Z + 4.71
  // and Z + 1.57 (not 3 pi / 2 and pi / 2), times 4096 / 512 = 8.
  const double z = angle;
  const double kc = 512.0 * correctly_rounded::cos(z);
  const float ks = static_cast<float>(512.0 * correctly_rounded::sin(z));
  f.rowU = truncateToInt32(4096.0 * kc);
  f.rowV = truncateToInt32(4096.0 * ks);
  f.rowStepU = truncateToInt32((512.0 * correctly_rounded::cos(z + 4.71) - kc) * 8.0);
  f.rowStepV = truncateToInt32((512.0 * correctly_rounded::sin(z + 4.71) - ks) * 8.0);
  f.columnStepU = truncateToInt32((512.0 * correctly_rounded::cos(z + 1.57) - kc) * 8.0);
  f.columnStepV = truncateToInt32((512.0 * correctly_rounded::sin(z + 1.57) - ks) * 8.0);
  return f;
}

}  // namespace

void VLM_BoxSprite::waveWarp(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle,
                             WaveWarpEntry warp) {
  if (out.pixels == nullptr || !source.hasSize(wave_warp::kWaveSourceWidth, wave_warp::kWaveSourceHeight)) return;
  warp(out.pixels, out.width, out.height, source.pixels, waveTable(), waveFrame(intensity, angle));
}

void VLM_BoxSprite::waveWarpPlain(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle) {
  waveWarp(out, source, intensity, angle, waveWarpPixelsPlain);
}

void VLM_BoxSprite::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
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
