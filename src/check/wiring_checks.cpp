// The wiring checks that read a box's surfaces and switches: sizes a box
// never draws with or reads otherwise than meant, and switches that are
// never on.

#include <algorithm>

#include "boxes/3d/VLM_BoxAnimator.h"
#include "boxes/procedural/wave_warp/wave_warp.h"
#include "check/script_checker.h"
#include "script/TextReader.h"
#include "script/keyword_tables.h"
#include "script/shared_state.h"

namespace {

std::string sizeText(const VLM_Surface& surface) {
  return std::to_string(surface.width) + " x " + std::to_string(surface.height);
}

std::string ruleText(const SurfaceRule& rule) {
  if (rule.width > 0) return "exactly " + std::to_string(rule.width) + " x " + std::to_string(rule.height);
  if (rule.minWidth > 0) return "at least " + std::to_string(rule.minWidth) + " x " + std::to_string(rule.minHeight);
  if (rule.minPixels > 0) return "at least " + std::to_string(rule.minPixels) + " pixels";
  return "pixels";
}

// A texture rule by pixel count stands for the rows the box reads: 256 x 256
// textures, or rows of 512 pixels (512 x 256, 512 x 512). The box reads
// any picture with enough pixels at that stride.
void textureReadAs(const SurfaceRule& rule, int32_t& width, int32_t& height) {
  width = rule.minPixels == int64_t{256} * 256 ? 256 : 512;
  height = static_cast<int32_t>(rule.minPixels / width);
}

// Demo times and music positions a switch is tried at: every 60th of a
// second for the first 18 minutes, with every row 0..127 of patterns 0..255
// at the start and the middle of the row.
constexpr int32_t kSwitchSamples = 65536;

// True when `function` is never above 0.0 at any sampled time or position.
// The shared music position is put back afterwards.
bool neverAboveZero(VLM_Fonction& function) {
  const MusicPosition saved = sharedState().music;
  bool on = false;
  for (int32_t i = 0; i < kSwitchSamples && !on; ++i) {
    sharedState().music = MusicPosition{(i >> 7) & 255, i & 127, (i >> 15) * 128};
    function.update(static_cast<float>(i) / 60.0f);
    on = function.value() > 0.0f;
  }
  sharedState().music = saved;
  return !on;
}

}  // namespace

void ScriptChecker::checkSwitches(size_t lineAt, const std::string& who, const BoxContract& contract,
                                  const WiringLine& line) {
  for (int slot = 0; slot < kMaxWiringArguments; ++slot) {
    if (!contract.switches.has(slot)) continue;
    const std::string name(line.functions[slot].text);
    VLM_Fonction* function = script_.findFunction(name);
    const auto declared = functions_.find(name);
    if (function == nullptr || declared == functions_.end() || declared->second.failed) continue;
    auto cached = switchNeverOn_.find(name);
    if (cached == switchNeverOn_.end()) cached = switchNeverOn_.emplace(name, neverAboveZero(*function)).first;
    if (!cached->second) continue;
    cached->second = false;  // said once, where it first switches a line
    add(lineAt + line.functions[slot].at, Severity::Warning,
        "switch `" + name + "` (" + declared->second.keyword +
            ") is never above 0 (tried over 18 minutes of demo time and every music position): " + who +
            " never draws");
  }
}

void ScriptChecker::checkSizes(size_t lineAt, std::string_view boxName, const std::string& keyword,
                               const WiringLine& line, const VLM_Surface& screen) {
  const BoxContract& contract = *boxContractFor(keyword);
  const VLM_Surface& out = *line.outSurface;
  if (out.pixels != nullptr && !contract.output.accepts(out)) {
    add(lineAt + line.out.at, Severity::Error,
        "`" + std::string(boxName) + "` (" + keyword + ") draws only on " + ruleText(contract.output) +
            " surfaces; `" + std::string(line.out.text) + "` is " + sizeText(out) + ": it draws nothing");
  }
  // The sprite's wave mode reads a 512 x 256 picture and nothing else.
  const auto declared = boxes_.find(boxName);
  if (keyword == "VLM_BoxSprite" && declared != boxes_.end() && line.inputCount > 0) {
    TextReader words(declared->second.params);
    const VLM_Surface* input = line.inputs[0].text == kScreenWord ? &screen : script_.findSurface(line.inputs[0].text);
    if (words.readWord(kMaxName) == "vague" && input != nullptr && input->pixels != nullptr &&
        !input->hasSize(wave_warp::kWaveSourceWidth, wave_warp::kWaveSourceHeight)) {
      add(lineAt + line.inputs[0].at, Severity::Error,
          "`" + std::string(boxName) + "` (" + keyword + ") in mode `vague` warps only a " +
              std::to_string(wave_warp::kWaveSourceWidth) + " x " + std::to_string(wave_warp::kWaveSourceHeight) +
              " picture; `" + std::string(line.inputs[0].text) + "` is " + sizeText(*input) + ": it draws nothing");
    }
  }
  // An animator's frames are cut from its strip.
  const auto* animator = dynamic_cast<const VLM_BoxAnimator*>(line.boxObject);
  if (animator != nullptr && line.inputCount > 0) {
    const VLM_Surface* strip = line.inputs[0].text == kScreenWord ? &screen : script_.findSurface(line.inputs[0].text);
    const int32_t frameHeight = strip == nullptr ? 0 : animator->frameHeightFor(strip->height);
    if (strip != nullptr && strip->pixels != nullptr && frameHeight > strip->height) {
      add(lineAt + line.inputs[0].at, Severity::Error,
          "`" + std::string(boxName) + "` (" + keyword + ") cuts frames of " + std::to_string(frameHeight) +
              " rows; `" + std::string(line.inputs[0].text) + "` is " + sizeText(*strip) +
              ", not one whole frame: it draws nothing");
    }
  }
  // The dispersion addresses its picture and its map with the output's
  // width and height, and draws nothing when either is smaller; the lens
  // reads its picture at the output's coordinates, so only where they meet.
  if (out.pixels != nullptr && (keyword == "VLM_BoxDispersion" || keyword == "VLM_BouleDeforme")) {
    const bool dispersion = keyword == "VLM_BoxDispersion";
    for (int slot = 0; slot < std::min(line.inputCount, dispersion ? 2 : 1); ++slot) {
      const std::string_view name = line.inputs[slot].text;
      const VLM_Surface* input = name == kScreenWord ? &screen : script_.findSurface(name);
      if (input == nullptr || input->pixels == nullptr || input->hasSize(out.width, out.height)) continue;
      const bool smaller = input->width < out.width || input->height < out.height;
      std::string consequence;
      if (smaller) {
        consequence = dispersion ? ": it draws nothing" : ": the lens draws only where the two meet";
      } else if (dispersion && input->width != out.width) {
        consequence = ": its rows are read at the wrong width, so it is drawn garbled";
      } else {
        consequence = ": the part outside " + sizeText(out) + " is never read";
      }
      add(lineAt + line.inputs[slot].at, smaller && dispersion ? Severity::Error : Severity::Warning,
          "`" + std::string(boxName) + "` (" + keyword + ") reads its " + (slot == 0 ? "picture" : "map") +
              " at the output's size, " + sizeText(out) + "; `" + std::string(name) + "` is " + sizeText(*input) +
              consequence);
    }
  }
  if (line.inputCount > 0 && !contract.input0.any()) {
    const VLM_Surface* input = line.inputs[0].text == kScreenWord ? &screen : script_.findSurface(line.inputs[0].text);
    if (input != nullptr && input->pixels != nullptr && !contract.input0.accepts(*input)) {
      add(lineAt + line.inputs[0].at, Severity::Error,
          "`" + std::string(boxName) + "` (" + keyword + ") needs " + ruleText(contract.input0) + " for its " +
              std::string(contract.inputRoles) + "; `" + std::string(line.inputs[0].text) + "` is " +
              sizeText(*input) + ": it draws nothing");
    } else if (input != nullptr && input->pixels != nullptr && contract.input0.minPixels > 0) {
      int32_t width = 0;
      int32_t height = 0;
      textureReadAs(contract.input0, width, height);
      if (!input->hasSize(width, height)) {
        add(lineAt + line.inputs[0].at, Severity::Warning,
            "`" + std::string(boxName) + "` (" + keyword + ") reads input 0 as " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels; `" +
                std::string(line.inputs[0].text) + "` is " + sizeText(*input) +
                (input->width != width ? ": its rows are read at the wrong width, so it is drawn garbled"
                                       : ": the rows past " + std::to_string(height) + " are never read"));
      }
    }
  }
}
