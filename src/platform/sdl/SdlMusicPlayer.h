#pragma once
// The music player: a tracker module through libopenmpt or a streamed audio
// file through libsndfile, played through SDL audio at 44100 Hz. Publishes
// the music position of every frame and decides when frames may be shown.
// Without a usable sound device it plays silently through SDL's dummy
// driver, so the clock and the position still advance.

#include <SDL.h>
#include <sndfile.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "demo/demo_settings.h"
#include "timing/ModuleTimeline.h"
#include "timing/MusicSource.h"

struct openmpt_module;

// Why startMusic would stop on this music file ("" when it plays it): the
// file read as startMusic reads it, without a sound device. `type` is the
// [VLM_ZIK] Type.
std::string musicFileProblem(int32_t type, const std::string& fileName);

class SdlMusicPlayer : public MusicSource {
 public:
  // The music "[VLM_ZIK]" names, opened when the music starts.
  explicit SdlMusicPlayer(const MusicSettings& settings);
  ~SdlMusicPlayer() override;
  SdlMusicPlayer(const SdlMusicPlayer&) = delete;
  SdlMusicPlayer& operator=(const SdlMusicPlayer&) = delete;

  void startMusic() override;
  MusicReading readPosition(double demoTime) override;
  void stopMusic() override;

  // For the author mode, which reads the position from its own clock:
  // silence and sound again, and playing on from a time.
  void pause();
  void resume();
  void seekToSeconds(double seconds);

 private:
  enum class Kind { None, Module, Stream };

  static void audioCallback(void* self, Uint8* stream, int length);
  void renderModule(float* out, int32_t frames);
  void renderStream(float* out, int32_t frames);
  // Output frames heard by now: those rendered before the device's last
  // request, less the buffer still playing, plus the time since the request.
  int64_t heardFrames();
  bool openDevice();

  const MusicSettings settings_;
  Kind kind_ = Kind::None;
  SDL_AudioDeviceID device_ = 0;
  int32_t deviceBufferFrames_ = 0;
  bool audioStarted_ = false;

  // Module.
  openmpt_module* module_ = nullptr;

  // Stream.
  SNDFILE* file_ = nullptr;
  int32_t fileRate_ = 0;
  int32_t fileChannels_ = 0;
  SDL_AudioStream* converter_ = nullptr;
  bool fileEnded_ = false;
  std::vector<float> decodeBuffer_;

  // Shared with the audio thread.
  std::mutex lock_;
  int64_t renderedFrames_ = 0;   // output frames handed to the device
  int64_t musicFrames_ = 0;      // of those, frames that held music (streams)
  int64_t requestFrame_ = 0;     // renderedFrames_ when the device last asked
  Uint64 requestCounter_ = 0;    // performance counter at that moment
  ModuleTimeline timeline_;      // what the module reported, block by block
};
