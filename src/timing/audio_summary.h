#pragma once
// A sound track's loudness in short buckets, enough to draw its waveform
// along a timeline: the largest magnitude of each bucket of mono samples.

#include <cstddef>
#include <cstdint>
#include <vector>

class AudioSummary {
 public:
  static constexpr int32_t kBucketsPerSecond = 100;

  explicit AudioSummary(int32_t sampleRate = 44100) { setSampleRate(sampleRate); }
  // Clears the summary too.
  void setSampleRate(int32_t sampleRate);

  // Mono samples in -1..1 (larger magnitudes count as 1), after those added before.
  void add(const float* samples, size_t count);
  // Ends the last, partly filled bucket.
  void finish();
  void clear();

  // Per bucket, the peak magnitude scaled to 0..255.
  const std::vector<uint8_t>& peaks() const { return peaks_; }
  double seconds() const { return static_cast<double>(peaks_.size()) / kBucketsPerSecond; }
  // The largest peak of the buckets that overlap [from, to) seconds.
  uint8_t peakBetween(double from, double to) const;

 private:
  std::vector<uint8_t> peaks_;
  int32_t bucketFrames_ = 441;
  int32_t filled_ = 0;
  float peak_ = 0.0f;
};
