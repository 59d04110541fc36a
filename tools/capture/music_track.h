#pragma once
// The demo's music as the player hears it, read in order from its start: a
// module rendered by libopenmpt with the player's settings (44100 Hz stereo,
// played once), or a stream decoded by libsndfile at the file's own rate.

#include <cstdint>
#include <memory>

struct MusicSettings;

class MusicTrack {
 public:
  virtual ~MusicTrack() = default;
  virtual int32_t sampleRate() const = 0;
  virtual int32_t channels() const = 0;
  // Until the music ends (a module's one pass through its order list).
  virtual double durationSeconds() const = 0;
  // Interleaved frames into `out`; returns how many, fewer than asked (down
  // to 0) once the music has ended.
  virtual int64_t read(float* out, int64_t frames) = 0;
};

// The music that "[VLM_ZIK]" names. Failures end the process with the
// player's messages ("Can't load music", "Can't create stream").
std::unique_ptr<MusicTrack> openMusicTrack(const MusicSettings& settings);
