/*
 * Reduces samples to one byte per bucket. add carries the running peak across calls and has finish
 * store it when the bucket is full; peakBetween sees stored buckets only, so a partly filled one
 * counts only after finish.
 */
#include "timing/audio_summary.h"

#include <algorithm>
#include <cmath>

void AudioSummary::setSampleRate(int32_t sampleRate) {
  // At least one frame per bucket: the count in add is compared after its increment and would
  // never meet 0.
  bucketFrames_ = sampleRate >= kBucketsPerSecond ? sampleRate / kBucketsPerSecond : 1;
  clear();
}

void AudioSummary::add(const float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const float magnitude = std::fabs(samples[i]);
    if (magnitude > peak_) peak_ = magnitude;
    if (++filled_ == bucketFrames_) finish();
  }
}

void AudioSummary::finish() {
  if (filled_ == 0) return;
  // NaN counts as silence.
  const float peak = peak_ >= 1.0f ? 1.0f : (peak_ > 0.0f ? peak_ : 0.0f);
  peaks_.push_back(static_cast<uint8_t>(peak * 255.0f + 0.5f));
  filled_ = 0;
  peak_ = 0.0f;
}

void AudioSummary::clear() {
  peaks_.clear();
  filled_ = 0;
  peak_ = 0.0f;
}

uint8_t AudioSummary::peakBetween(double from, double to) const {
  if (peaks_.empty() || !(to > from)) return 0;
  constexpr double perSecond = kBucketsPerSecond;
  const double last = static_cast<double>(peaks_.size());
  const double first = std::clamp(std::floor(from * perSecond), 0.0, last);
  // Rounding outwards takes in partly covered buckets: 0.015 to 0.031 s becomes 1 to 4, so buckets
  // 1, 2 and 3 are read.
  const double end = std::clamp(std::ceil(to * perSecond), first, last);
  uint8_t peak = 0;
  for (size_t i = static_cast<size_t>(first); i < static_cast<size_t>(end); ++i) peak = std::max(peak, peaks_[i]);
  return peak;
}
