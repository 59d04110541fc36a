#include "timing/module_timing.h"

#include <libopenmpt/libopenmpt.h>

#include <cstdio>

#include "timing/audio_summary.h"

namespace {

// Stops a module that never ends (libopenmpt plays each song once, but a
// damaged file must not make this run without bound): two hours.
constexpr int64_t kMaxFrames = int64_t{2} * 3600 * ModuleTimeline::kSampleRate;

}  // namespace

bool readModuleFile(const std::string& fileName, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

bool buildModuleTimeline(const std::vector<uint8_t>& moduleBytes, ModuleTimeline& timeline, AudioSummary* sound) {
  timeline.clear();
  if (sound != nullptr) sound->setSampleRate(ModuleTimeline::kSampleRate);
  if (moduleBytes.empty()) return false;
  openmpt_module* module =
      openmpt_module_create_from_memory2(moduleBytes.data(), moduleBytes.size(), openmpt_log_func_silent, nullptr,
                                         openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
  if (module == nullptr) return false;
  // Mono output: the rows' timing depends on the rate only, and one channel
  // costs half the mixing.
  float block[ModuleTimeline::kBlockFrames];
  for (;;) {
    const size_t got = openmpt_module_read_float_mono(module, ModuleTimeline::kSampleRate,
                                                      ModuleTimeline::kBlockFrames, block);
    if (sound != nullptr) sound->add(block, got);
    // The player goes on asking after the end and records what the module
    // reports then: one such block is enough, since it never changes again.
    timeline.addBlock(ModuleTimeline::kBlockFrames, openmpt_module_get_current_order(module),
                      openmpt_module_get_current_row(module), openmpt_module_get_current_speed(module),
                      openmpt_module_get_current_tempo(module));
    if (got == 0 || timeline.frames() >= kMaxFrames) break;
  }
  openmpt_module_destroy(module);
  if (sound != nullptr) sound->finish();
  return true;
}

bool buildModuleTimelineFromFile(const std::string& fileName, ModuleTimeline& timeline, AudioSummary* sound) {
  std::vector<uint8_t> bytes;
  if (!readModuleFile(fileName, bytes)) {
    timeline.clear();
    return false;
  }
  return buildModuleTimeline(bytes, timeline, sound);
}
