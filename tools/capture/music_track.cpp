/*
 * Opens the demo's music as either a module rendered on demand or a decoded sound file, and puts
 * both behind one forward-only reader. openMusicTrack picks the kind from the settings, makes sure
 * the library accepted the data, and hands the open handle to a track object, which owns it and
 * closes it when destroyed. Each read goes on where the last one stopped.
 */
#include "capture/music_track.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/messages.h"
#include "demo/demo_settings.h"
#include "timing/module_timing.h"
#include "timing/music_clock.h"

namespace {

class ModuleTrack : public MusicTrack {
 public:
  explicit ModuleTrack(openmpt_module* module) : module_(module) {}
  ~ModuleTrack() override { openmpt_module_destroy(module_); }
  int32_t sampleRate() const override { return kOutputRate; }
  int32_t channels() const override { return 2; }
  double durationSeconds() const override { return openmpt_module_get_duration_seconds(module_); }
  int64_t read(float* out, int64_t frames) override {
    int64_t done = 0;
    // libopenmpt renders at most this many frames a call.
    constexpr int64_t kChunk = 4096;
    while (done < frames) {
      const size_t want = static_cast<size_t>(std::min(kChunk, frames - done));
      // Two floats a frame: after a first chunk of 4096 frames the next one is written at out +
      // 8192.
      const size_t got = openmpt_module_read_interleaved_float_stereo(module_, kOutputRate, want, out + done * 2);
      done += static_cast<int64_t>(got);
      // A short chunk means the module has ended, so the caller gets the frames so far.
      if (got < want) break;
    }
    return done;
  }

 private:
  openmpt_module* module_;
};

class StreamTrack : public MusicTrack {
 public:
  StreamTrack(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
  ~StreamTrack() override { sf_close(file_); }
  int32_t sampleRate() const override { return info_.samplerate; }
  int32_t channels() const override { return info_.channels; }
  // openMusicTrack turns away a rate of 0 or less, so this never divides by zero.
  double durationSeconds() const override { return static_cast<double>(info_.frames) / info_.samplerate; }
  int64_t read(float* out, int64_t frames) override { return sf_readf_float(file_, out, frames); }

 private:
  SNDFILE* file_;
  SF_INFO info_;
};

}  // namespace

std::unique_ptr<MusicTrack> openMusicTrack(const MusicSettings& settings) {
  const std::string& fileName = settings.fileName;
  if (!settings.isStream()) {
    std::vector<uint8_t> bytes;
    openmpt_module* module = nullptr;
    // An unreadable file, an empty one and data that libopenmpt rejects all leave `module` null
    // and share one message.
    if (readModuleFile(fileName, bytes) && !bytes.empty()) {
      module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                  openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    }
    if (module == nullptr) fatalError(kCannotLoadMusicMessage);
    return std::make_unique<ModuleTrack>(module);
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(fileName.c_str(), SFM_READ, &info);
  // The player mixes at most eight channels down to stereo.
  if (file == nullptr || info.channels <= 0 || info.channels > 8 || info.samplerate <= 0) {
    // Closed by hand, since no StreamTrack owns the handle yet.
    if (file != nullptr) sf_close(file);
    fatalError(kCannotCreateStreamMessage);
  }
  return std::make_unique<StreamTrack>(file, info);
}
