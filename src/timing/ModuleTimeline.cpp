/*
 * Condenses the rendered blocks into spans, a new one only where order, row, speed or tempo
 * changes, and answers questions about a frame by binary search. Blocks must arrive in playing
 * order: each starts where the recorded frames ended, which keeps the spans sorted by blockStart.
 * Progress within a row is then derived from the span's rowStart.
 */
#include "timing/ModuleTimeline.h"

#include <algorithm>

#include "raster/fixed_point.h"
#include "timing/music_clock.h"

void ModuleTimeline::addBlock(int32_t frames, int32_t order, int32_t row, int32_t speed, int32_t tempo) {
  if (frames <= 0) return;
  const int64_t blockStart = frames_;
  frames_ += frames;
  if (!spans_.empty()) {
    const Span& last = spans_.back();
    // An unchanged block only lengthens the last span, through the frames_ already added above.
    if (last.order == order && last.row == row && last.speed == speed && last.tempo == tempo) return;
    const bool sameRow = last.order == order && last.row == row;
    // A speed or tempo change within a row keeps the row's start: a row begun at 0 whose tempo
    // changes at 16 gets blockStart 16, rowStart 0.
    spans_.push_back(Span{blockStart, sameRow ? last.rowStart : blockStart, order, row, speed, tempo});
    return;
  }
  spans_.push_back(Span{blockStart, blockStart, order, row, speed, tempo});
}

size_t ModuleTimeline::spanAt(int64_t frame) const {
  const auto after = std::upper_bound(spans_.begin(), spans_.end(), frame,
                                      [](int64_t f, const Span& span) { return f < span.blockStart; });
  // With spans at 0 and 32, frame 31 gives 0 and frame 32 gives 1. An empty list also gives 0, so
  // callers rule that out first.
  return after == spans_.begin() ? 0 : static_cast<size_t>(after - spans_.begin()) - 1;
}

bool ModuleTimeline::positionAtFrame(int64_t frame, MusicPosition& position) const {
  if (spans_.empty()) return false;
  const Span& span = spans_[spanAt(frame)];
  const int32_t fraction = moduleRowFraction(frame - span.rowStart, span.speed, span.tempo, kSampleRate);
  // Through the packed word the player reads, so that the order wraps at 16 bits and the row at 8 as there.
  position = modulePositionFromPacked(packModulePosition(span.order, span.row, fraction));
  return true;
}

bool ModuleTimeline::positionAtSeconds(double seconds, MusicPosition& position) const {
  return positionAtFrame(moduleFrameAtSeconds(seconds), position);
}

int64_t ModuleTimeline::orderRunStart(int64_t frame) const {
  if (spans_.empty()) return 0;
  size_t index = spanAt(frame);
  const int32_t order = spans_[index].order;
  while (index > 0 && spans_[index - 1].order == order) --index;
  return spans_[index].rowStart;
}

int64_t ModuleTimeline::orderRunEnd(int64_t frame) const {
  if (spans_.empty()) return frames_;
  size_t index = spanAt(frame);
  const int32_t order = spans_[index].order;
  while (index + 1 < spans_.size() && spans_[index + 1].order == order) ++index;
  // The next span has another order, so its rowStart is also its blockStart.
  return index + 1 < spans_.size() ? spans_[index + 1].rowStart : frames_;
}

void ModuleTimeline::clear() {
  spans_.clear();
  frames_ = 0;
}

int64_t moduleFrameAtSeconds(double seconds) {
  // Written as a negated test so that NaN gives frame 0 too.
  if (!(seconds > 0.0)) return 0;
  return static_cast<int64_t>(seconds * ModuleTimeline::kSampleRate);
}
