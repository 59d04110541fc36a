/*
 * Blends a sprite into the output in one of five modes. init turns the parameter word into mode_,
 * and process uses it to pick a surface blit or the wave warp, choosing simpler blits when zoom or
 * intensity is exactly 1. The warp reads a sine table that is built on first use and kept for the
 * type.
 */
#include "boxes/procedural/VLM_BoxSprite.h"

#include "boxes/procedural/wave_warp/wave_warp.h"
#include "base/messages.h"
#include "raster/correctly_rounded.h"
#include "raster/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"
#include "script/class_state.h"

namespace {

constexpr size_t kMaxModeWord = 31;

}  // namespace

// The wave table of "vague", built by the first waveWarp call and shared by
// every sprite box.
struct WaveTable {
  bool built = false;
  int8_t wave[256] = {};
};
ClassState<WaveTable> waveTableOfType;

// wave[i] = trunc(127 sin(i * 6.283 / 256)); 6.283 is the table's own
// constant, not 2 pi.
const int8_t* VLM_BoxSprite::waveTable() {
  WaveTable& state = waveTableOfType.get();
  if (!state.built) {
    for (int32_t i = 0; i < 256; ++i) {
      // The values stay within -126..126 and so fit int8_t: entry 64 is 127 sin(1.57075), a hair
      // under 127, which truncates to 126.
      state.wave[i] = static_cast<int8_t>(truncateToInt32(127.0 * correctly_rounded::sin(i * 6.283 / 256.0)));
    }
    state.built = true;
  }
  return state.wave;
}

// Returns 0 on success and 1 after showing an error, in which case mode_ keeps its earlier value.
// The word's position in modeWords becomes the mode, so that list must stay in the order of the
// constants used in process.
int32_t VLM_BoxSprite::init(const std::string& params) {
  TextReader reader(params);
  const std::string_view word = reader.readWord(kMaxModeWord);
  for (int32_t i = 0; i < 5; ++i) {
    if (word == kContract.modeWords[i]) {
      mode_ = i;
      return 0;
    }
  }
  showParameterError(kSpriteModeInvalidMessage);
  return 1;
}

void VLM_BoxSprite::waveWarp(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle) {
  // The source must have exactly the wave source size; otherwise the output is left as it was,
  // with no message.
  if (out.pixels == nullptr || !source.hasSize(wave_warp::kWaveSourceWidth, wave_warp::kWaveSourceHeight)) return;
  wave_warp::waveWarp(out.pixels, out.width, out.height, source.pixels, waveTable(),
                      wave_warp::waveFrame(intensity, angle));
}

void VLM_BoxSprite::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const VLM_Surface& sprite = *inputs[0];
  // Positions are cut to whole pixels, so 99.9 becomes 99.
  const int32_t x = truncateToInt32(valueOf(functions, 0));
  const int32_t y = truncateToInt32(valueOf(functions, 1));
  const float zoom = valueOf(functions, 2);
  const float intensity = valueOf(functions, 3);
  // Not clamped here: an intensity above 1 gives a weight above 255, which
  // the blits clamp.
  const int32_t weight = truncateToInt32(intensity * 255.0f);
  // The cheaper members are picked on exact equality with 1.
  const bool fullIntensity = intensity == 1.0f;
  // A zoom even slightly off 1, such as 1.0001, takes the zoomed path.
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
      // Intensity 1 has no shortcut here; it goes through the weighted members with weight 255.
      if (unzoomed) {
        out.centerIncWeighted(sprite, x, y, weight);
      } else {
        out.zoomIncWeighted(sprite, x, y, zoom, weight);
      }
      break;
    case kVague:
      // In this mode function 2 is the wave's angle, not a zoom, and the position and weight go
      // unused.
      waveWarp(out, sprite, intensity, zoom);
      break;
    default:
      break;
  }
}
