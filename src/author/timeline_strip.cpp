/*
 * Paints a music ruler, a waveform, tracker steps and wiring lanes into the caller's 512 x 224
 * pixels, and turns points of that picture back into bands, lanes, steps and levels.
 * drawTimelineStrip paints the four bands first, then lays the loop, the pattern mark and the
 * current time over them. Ruler, sound and lanes take their columns from one TimelineView, while
 * the steps band has a fixed scale of 8 pixels a step. No state is kept between calls. The hit
 * tests share the drawing's band constants and row height, so both sides have to change together.
 */
#include "author/timeline_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "author/tracker_tables.h"
#include "platform/bitmap_font.h"
#include "timing/ModuleTimeline.h"
#include "timing/audio_summary.h"

namespace {

constexpr uint32_t kRulerPaper = 0x00202030u;
constexpr uint32_t kTickInk = 0x00606078u;
constexpr uint32_t kSectionInk = 0x00A0A0C0u;
constexpr uint32_t kLabelInk = 0x00D0D0E0u;
constexpr uint32_t kSoundPaper = 0x00101018u;
constexpr uint32_t kSoundInk = 0x003070B0u;
constexpr uint32_t kStepsPaper = 0x00181410u;
constexpr uint32_t kStepInk = 0x00C08030u;
constexpr uint32_t kPlayingStepInk = 0x00FFD060u;
constexpr uint32_t kReadOnlyStepInk = 0x00605040u;
constexpr uint32_t kNoteInk = 0x00808080u;
constexpr uint32_t kLanePaper[2] = {0x00141420u, 0x001A1A28u};
constexpr uint32_t kHoveredLanePaper = 0x00343450u;
constexpr uint32_t kLaneOnInk = 0x0040C070u;
constexpr uint32_t kMutedLaneInk = 0x00505050u;
constexpr uint32_t kLoopEdgeInk = 0x00FFD000u;
constexpr uint32_t kNowInk = 0x00FFFFFFu;
constexpr uint32_t kAfterEndPaper = 0x00080808u;
// Also keeps the span above zero, since xAt divides by it.
constexpr double kMinSpan = 0.25;
constexpr int32_t kMinTickSpacing = 3;

// Clips to the strip, so callers may pass the off-strip columns -1 and 512 that xAt gives. The
// inner max turns a rectangle that ends left of its start into an empty one.
void fillRect(uint32_t* pixels, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, kStripWidth);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, kStripHeight);
  for (int32_t y = y0; y < y1; ++y) std::fill(pixels + y * kStripWidth + x0, pixels + y * kStripWidth + std::max(x0, x1), colour);
}

// Half the pixel's brightness under a yellow wash.
void tint(uint32_t* pixels, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, kStripWidth);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      uint32_t& p = pixels[y * kStripWidth + x];
      // The mask drops the bit that each channel's shift pushes into its neighbour. White becomes
      // 0x7F7F7F and then 0xCFBF7F, so the sum cannot carry from one channel into the next.
      p = ((p >> 1) & 0x007F7F7Fu) + 0x00504000u;
    }
  }
}

void text(uint32_t* pixels, int32_t x, int32_t y, const std::string& words, uint32_t ink) {
  drawText(pixels, kStripWidth, kStripHeight, x, y, words, ink, 1);
}

void drawRuler(uint32_t* pixels, const RulerMarks& ruler, const TimelineView& view, double length) {
  fillRect(pixels, 0, kRulerTop, kStripWidth, kRulerTop + kRulerHeight, kRulerPaper);
  const int32_t bottom = kRulerTop + kRulerHeight;
  // First column free for a label. A 12 pixel label at x = 100 starts at 102 and sets this to 117,
  // so the next label needs x of at least 116; a mark closer than that gets its line without a
  // number.
  int32_t labelEnd = -1;
  auto section = [&](int32_t x, const std::string& label) {
    fillRect(pixels, x, kRulerTop, x + 1, bottom, kSectionInk);
    if (x + 2 > labelEnd) {
      text(pixels, x + 2, kRulerTop + 1, label, kLabelInk);
      labelEnd = x + 2 + textWidth(label, 1) + 3;
    }
  };
  auto tick = [&](int32_t x, int32_t height) { fillRect(pixels, x, bottom - height, x + 1, bottom, kTickInk); };
  if (ruler.module) {
    // Rows are drawn only where they stand apart; order positions always.
    const auto first = std::lower_bound(ruler.rows.begin(), ruler.rows.end(), view.start,
                                        [](const RulerMarks::Row& row, double t) { return row.time < t; });
    const double rowSeconds = ruler.rows.size() > 1 ? length / static_cast<double>(ruler.rows.size()) : 1.0;
    // Judged by the average row length: rows of 0.1 s are 5.12 pixels apart in a 10 s view and
    // show, but 2.56 apart in a 20 s view and are left out.
    const bool rowsShow = rowSeconds / view.span * kStripWidth >= kMinTickSpacing;
    // The order of the row just before the view, so that a view starting in the middle of a
    // pattern does not mark its first row as a new position. At the very first row, -1 forces a
    // mark.
    int32_t previousOrder = first == ruler.rows.begin() ? -1 : std::prev(first)->order;
    for (auto row = first; row != ruler.rows.end() && row->time < view.start + view.span; ++row) {
      const int32_t x = view.xAt(row->time);
      // Row 0 is tested too, because the same order position can start again right after itself.
      if (row->order != previousOrder || row->row == 0) {
        section(x, std::to_string(row->order));
      } else if (rowsShow) {
        tick(x, row->row % 16 == 0 ? 7 : (row->row % 4 == 0 ? 5 : 2));
      }
      previousOrder = row->order;
    }
    return;
  }
  const double beat = ruler.beatSeconds;
  // streamRuler gives 0 when there is no tempo; the division below needs a beat above zero.
  if (!(beat > 0.0)) return;
  const bool beatsShow = beat / view.span * kStripWidth >= kMinTickSpacing;
  const bool barsShow = 4.0 * beat / view.span * kStripWidth >= kMinTickSpacing;
  // Rounding down can give a beat just before the view, which the loop skips. Times are multiplied
  // out from the beat number, so rounding errors do not add up along the track.
  for (int64_t b = static_cast<int64_t>(std::floor(view.start / beat));; ++b) {
    const double t = static_cast<double>(b) * beat;
    if (t >= view.start + view.span || t > length) break;
    if (t < view.start) continue;
    const int32_t x = view.xAt(t);
    if (b % 4 == 0 && barsShow) {
      // Four beats a bar, bars counted from 1: with beats of 0.5 s, beat 8 at 4.0 s opens bar 3.
      section(x, std::to_string(b / 4 + 1));
    } else if (beatsShow) {
      tick(x, 5);
    }
  }
}

void drawSound(uint32_t* pixels, const AudioSummary* sound, const TimelineView& view) {
  fillRect(pixels, 0, kSoundTop, kStripWidth, kSoundTop + kSoundHeight, kSoundPaper);
  if (sound == nullptr) return;
  const int32_t middle = kSoundTop + kSoundHeight / 2;
  const int32_t reach = kSoundHeight / 2 - 1;
  for (int32_t x = 0; x < kStripWidth; ++x) {
    const int32_t peak = sound->peakBetween(view.timeAt(x), view.timeAt(x + 1));
    // Rounds up so that a faint sound still shows: reach is 13, a peak of 1 gives 1 pixel, 255
    // gives 13 and 0 gives none.
    const int32_t half = (peak * reach + 254) / 255;
    if (half > 0) fillRect(pixels, x, middle - half, x + 1, middle + half, kSoundInk);
  }
}

void drawSteps(uint32_t* pixels, const TimelineState& state) {
  fillRect(pixels, 0, kStepsTop, kStripWidth, kStepsTop + kStepsHeight, kStepsPaper);
  const TrackerTable* table = state.tracker;
  if (table == nullptr) {
    text(pixels, 4, kStepsTop + 4, "Tab: a tracker table to edit", kNoteInk);
    return;
  }
  if (!table->valid()) {
    text(pixels, 4, kStepsTop + 4, table->name + ": no table of 64 hexadecimal digits", kNoteInk);
    return;
  }
  const int32_t bottom = kStepsTop + kStepsHeight - 1;
  for (int32_t step = 0; step < kTrackerSteps; ++step) {
    // Level 15 is 32 pixels high and level 8 is 17. stepLevelAt is the inverse and has to follow
    // any change here.
    const int32_t height = table->level(step) * (kStepsHeight - 4) / (kTrackerLevels - 1);
    // Read-only wins over playing in the bar's colour; the playing step then still shows by its
    // background.
    const uint32_t ink = state.trackerReadOnly    ? kReadOnlyStepInk
                         : step == state.playingStep ? kPlayingStepInk
                                                     : kStepInk;
    const int32_t x = step * kStepWidth;
    if (step == state.playingStep) fillRect(pixels, x, kStepsTop, x + kStepWidth - 1, bottom + 1, 0x00302818u);
    // Level 0 keeps one pixel, so an empty step remains visible. The bar is one pixel narrower
    // than its step, which leaves a gap.
    fillRect(pixels, x, bottom - std::max(height, 1), x + kStepWidth - 1, bottom, ink);
  }
}

void drawLanes(uint32_t* pixels, const std::vector<WiringLane>* lanes, const TimelineView& view,
               const TimelineState& state) {
  const size_t count = lanes == nullptr ? 0 : lanes->size();
  fillRect(pixels, 0, kLanesTop, kStripWidth, kStripHeight, kLanePaper[0]);
  if (count == 0) return;
  const int32_t height = laneRowHeight(count);
  // Rows of 3 pixels or more leave one unlit as a separator; thinner rows would lose too much of
  // their height.
  const int32_t lit = height >= 3 ? height - 1 : height;
  const double end = view.start + view.span;
  for (size_t i = 0; i < count; ++i) {
    const int32_t y = kLanesTop + static_cast<int32_t>(i) * height;
    // Rows are at least 1 pixel high, so lanes past the 144th find no room and are not drawn.
    if (y + height > kStripHeight) break;
    const bool hovered = static_cast<int32_t>(i) == state.hoveredLane;
    fillRect(pixels, 0, y, kStripWidth, y + height, hovered ? kHoveredLanePaper : kLanePaper[i % 2]);
    // An empty list shows every lane, but in a list that is too short the lanes past its end count
    // as muted.
    const bool shown = state.laneShown.empty() || (i < state.laneShown.size() && state.laneShown[i] != 0);
    const uint32_t ink = shown ? kLaneOnInk : kMutedLaneInk;
    const std::vector<TimeRange>& ranges = (*lanes)[i].on;
    // Finds the first range that ends after the view's start, which needs the ranges sorted and
    // not overlapping. A range begun earlier is included and clipped at the left edge.
    auto range = std::lower_bound(ranges.begin(), ranges.end(), view.start,
                                  [](const TimeRange& r, double t) { return r.end <= t; });
    for (; range != ranges.end() && range->start < end; ++range) {
      const int32_t x0 = view.xAt(range->start);
      // At least one column wide, so a short flash does not vanish in a wide view.
      fillRect(pixels, x0, y, std::max(view.xAt(range->end), x0 + 1), y + lit, ink);
    }
  }
}

}  // namespace

// Turns sample frames into seconds and keeps the order of rowStarts, which has to be ascending in
// time for drawRuler's binary search.
RulerMarks moduleRuler(const ModuleTimeline& timeline) {
  RulerMarks ruler;
  ruler.module = true;
  for (const ModuleTimeline::RowStart& start : timeline.rowStarts()) {
    ruler.rows.push_back(RulerMarks::Row{static_cast<double>(start.frame) / ModuleTimeline::kSampleRate,
                                         start.order, start.row});
  }
  return ruler;
}

RulerMarks streamRuler(double tempo) {
  RulerMarks ruler;
  ruler.module = false;
  // 125 beats a minute give 0.48 s. Zero tells drawRuler to draw no beats.
  ruler.beatSeconds = tempo > 0.0 ? 60.0 / tempo : 0.0;
  return ruler;
}

// Column of a time, or -1 left of the view and 512 right of it. Clamped while still a double,
// because converting an out-of-range double to an integer is undefined.
int32_t TimelineView::xAt(double time) const {
  const double x = std::floor((time - start) / span * kStripWidth);
  return static_cast<int32_t>(std::clamp(x, -1.0, static_cast<double>(kStripWidth)));
}

void TimelineView::showAll(double length) {
  start = 0.0;
  span = std::max(length, kMinSpan);
}

void TimelineView::zoom(double factor, int32_t x, double length) {
  // Read before span changes, since timeAt depends on it. Halving a 10 s view from 0 around column
  // 256 holds 5 s in place: span becomes 5 and start 2.5.
  const double fixed = timeAt(x);
  const double widest = std::max(length, kMinSpan);
  span = std::clamp(span * factor, kMinSpan, widest);
  start = std::clamp(fixed - span * x / kStripWidth, 0.0, widest - span);
}

void TimelineView::follow(double time, double length) {
  if (time >= start && time < start + span) return;
  const double widest = std::max(length, kMinSpan);
  // Puts the time a tenth in from the left: a 10 s view sent to 25 s starts at 24. Near the end of
  // the demo the view stops at its last full page.
  start = std::clamp(time - span * 0.1, 0.0, std::max(0.0, widest - span));
}

void drawTimelineStrip(uint32_t* pixels, const TimelineContent& content, const TimelineView& view,
                       const TimelineState& state) {
  if (content.ruler != nullptr) {
    drawRuler(pixels, *content.ruler, view, content.length);
  } else {
    fillRect(pixels, 0, kRulerTop, kStripWidth, kRulerTop + kRulerHeight, kRulerPaper);
  }
  drawSound(pixels, content.sound, view);
  drawSteps(pixels, state);
  drawLanes(pixels, content.lanes, view, state);
  // After the music's end nothing plays.
  const int32_t endX = view.xAt(content.length);
  // An end before the view gives -1, so the fill starts at column 0 and covers the full width.
  if (endX < kStripWidth) fillRect(pixels, endX + 1, kRulerTop, kStripWidth, kStepsTop, kAfterEndPaper);
  if (state.looping) {
    const int32_t x0 = view.xAt(state.loopStart);
    // One column at least, so a very short loop stays visible. A loop wholly out of view ends up
    // outside the strip and is clipped away.
    const int32_t x1 = std::max(view.xAt(state.loopEnd), x0 + 1);
    tint(pixels, x0, x1, kRulerTop, kStepsTop);
    fillRect(pixels, x0, kRulerTop, x0 + 1, kStepsTop, kLoopEdgeInk);
    fillRect(pixels, x1 - 1, kRulerTop, x1, kStepsTop, kLoopEdgeInk);
  }
  if (state.tracker != nullptr && state.patternEnd > state.patternStart) {
    const int32_t x0 = view.xAt(state.patternStart);
    fillRect(pixels, x0, kSoundTop - 2, std::max(view.xAt(state.patternEnd), x0 + 1), kSoundTop, kStepInk);
  }
  // Drawn last to stay on top, and in two pieces: the steps band between them does not run along
  // the time axis.
  const int32_t now = view.xAt(state.time);
  fillRect(pixels, now, kRulerTop, now + 1, kStepsTop, kNowInk);
  fillRect(pixels, now, kLanesTop, now + 1, kStripHeight, kNowInk);
}

StripBand stripBandAt(int32_t y) {
  if (y < kRulerTop || y >= kStripHeight) return StripBand::None;
  if (y < kSoundTop) return StripBand::Ruler;
  if (y < kStepsTop) return StripBand::Sound;
  if (y < kLanesTop) return StripBand::Steps;
  return StripBand::Lanes;
}

int32_t laneRowHeight(size_t laneCount) {
  if (laneCount == 0) return kLanesHeight;
  // 10 lanes get the full 8 pixels, 40 get 3. Capping the count at 144 keeps the quotient at 1 or
  // more.
  return std::clamp(kLanesHeight / static_cast<int32_t>(std::min<size_t>(laneCount, kLanesHeight)), 1, 8);
}

int32_t laneAt(int32_t y, size_t laneCount) {
  if (y < kLanesTop || y >= kStripHeight) return -1;
  // With 20 lanes a row is 7 pixels, so y = 95 is lane 2, while y = 220 falls into the leftover
  // pixels and gives -1.
  const int32_t lane = (y - kLanesTop) / laneRowHeight(laneCount);
  return static_cast<size_t>(lane) < laneCount ? lane : -1;
}

int32_t stepAt(int32_t x) { return std::clamp(x / kStepWidth, 0, kTrackerSteps - 1); }

int32_t stepLevelAt(int32_t y) {
  const int32_t bottom = kStepsTop + kStepsHeight - 1;
  // Rounds to the nearest level: y = 62, the top of a level 8 bar, gives (17 * 15 + 16) / 32 = 8.
  // Rows above the highest bar clamp to 15.
  const int32_t level = ((bottom - y) * (kTrackerLevels - 1) + (kStepsHeight - 4) / 2) / (kStepsHeight - 4);
  return std::clamp(level, 0, kTrackerLevels - 1);
}
