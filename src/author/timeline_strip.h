#pragma once
// The author mode's timeline strip, drawn below the picture into a pixel
// array of its own (no window here): a ruler of the music (a module's order
// positions and rows, or a stream's bars and beats at its tempo), the
// waveform of the sound track, the 64 steps of the selected tracker table,
// and one lane per wiring line, lit where that line's box is switched on.
// The current time, a loop range and a hovered or muted lane show over it.

#include <cstdint>
#include <vector>

#include "author/timeline_lanes.h"

class AudioSummary;
class ModuleTimeline;
struct TrackerTable;

constexpr int32_t kStripWidth = 512;
// Bands, top to bottom.
constexpr int32_t kRulerTop = 0;
constexpr int32_t kRulerHeight = 16;
constexpr int32_t kSoundTop = kRulerTop + kRulerHeight;
constexpr int32_t kSoundHeight = 28;
constexpr int32_t kStepsTop = kSoundTop + kSoundHeight;
constexpr int32_t kStepsHeight = 36;
constexpr int32_t kLanesTop = kStepsTop + kStepsHeight;
constexpr int32_t kLanesHeight = 144;
constexpr int32_t kStripHeight = kLanesTop + kLanesHeight;
// Each tracker step is a bar this wide.
constexpr int32_t kStepWidth = kStripWidth / 64;

// Where the ruler puts its marks.
struct RulerMarks {
  struct Row {
    double time = 0.0;
    int32_t order = 0;
    int32_t row = 0;
  };
  bool module = true;
  std::vector<Row> rows;      // a module's rows, in time order
  double beatSeconds = 0.5;   // a stream's beat
};
RulerMarks moduleRuler(const ModuleTimeline& timeline);
RulerMarks streamRuler(double tempo);

// The stretch of demo time the strip shows across its width.
struct TimelineView {
  double start = 0.0;
  double span = 1.0;
  double timeAt(double x) const { return start + span * x / kStripWidth; }
  int32_t xAt(double time) const;
  // The whole demo.
  void showAll(double length);
  // Narrower (factor below 1) or wider around the time under column x,
  // within the demo.
  void zoom(double factor, int32_t x, double length);
  // Moves on a page when `time` is out of sight.
  void follow(double time, double length);
};

struct TimelineContent {
  double length = 0.0;  // seconds of demo
  const RulerMarks* ruler = nullptr;
  const AudioSummary* sound = nullptr;
  const std::vector<WiringLane>* lanes = nullptr;
};

struct TimelineState {
  double time = 0.0;
  bool looping = false;
  double loopStart = 0.0;
  double loopEnd = 0.0;
  const TrackerTable* tracker = nullptr;  // the selected table, if any
  int32_t playingStep = -1;
  // The pattern the steps stand for, marked under the ruler (with a tracker).
  double patternStart = 0.0;
  double patternEnd = 0.0;
  bool trackerReadOnly = false;
  std::vector<uint8_t> laneShown;  // per lane, 0 when muted; empty: all shown
  int32_t hoveredLane = -1;
};

// Draws the whole strip: kStripWidth x kStripHeight pixels, 0x00RRGGBB.
void drawTimelineStrip(uint32_t* pixels, const TimelineContent& content, const TimelineView& view,
                       const TimelineState& state);

// What lies under a point of the strip.
enum class StripBand { Ruler, Sound, Steps, Lanes, None };
StripBand stripBandAt(int32_t y);
int32_t laneRowHeight(size_t laneCount);
// -1 below the last lane.
int32_t laneAt(int32_t y, size_t laneCount);
int32_t stepAt(int32_t x);
// The level (0..15) a click at row y of the steps band sets.
int32_t stepLevelAt(int32_t y);
