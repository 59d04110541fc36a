/*
 * Decodes a music file in chunks through libsndfile and reduces each frame to one magnitude for
 * the caller's summary. The order matters: `sound` gets its sample rate before the first chunk and
 * finish() after the last, and stays untouched when the file is refused.
 */
#include "platform/sdl/stream_summary.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "timing/audio_summary.h"

namespace {

// Two hours at most, as for a module's timeline.
constexpr double kMaxSeconds = 2.0 * 3600.0;

}  // namespace

bool summarizeStream(const std::string& fileName, AudioSummary& sound, double& seconds) {
  seconds = 0.0;
  SF_INFO info{};
  SNDFILE* file = sf_open(fileName.c_str(), SFM_READ, &info);
  if (file == nullptr) return false;
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(file);
    return false;
  }
  sound.setSampleRate(info.samplerate);
  constexpr sf_count_t kChunkFrames = 4096;
  std::vector<float> interleaved(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
  std::vector<float> mono(static_cast<size_t>(kChunkFrames));
  // At 44100 Hz this is 317,520,000 frames. The limit is tested after a whole chunk, so `total`
  // may pass it by up to 4095 frames.
  const auto maxFrames = static_cast<sf_count_t>(kMaxSeconds * info.samplerate);
  sf_count_t total = 0;
  for (;;) {
    const sf_count_t got = sf_readf_float(file, interleaved.data(), kChunkFrames);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      // A stereo frame (-0.75, 0.5) gives 0.75; averaging would let opposite channels cancel.
      float peak = 0.0f;
      for (int c = 0; c < info.channels; ++c) {
        peak = std::max(peak, std::fabs(interleaved[static_cast<size_t>(i * info.channels + c)]));
      }
      mono[static_cast<size_t>(i)] = peak;
    }
    sound.add(mono.data(), static_cast<size_t>(got));
    total += got;
    if (total >= maxFrames) break;
  }
  sf_close(file);
  sound.finish();
  seconds = static_cast<double>(total) / info.samplerate;
  return true;
}
