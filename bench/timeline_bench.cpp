// The author mode's timeline: the lanes of the whole showcase, found once
// when a script loads (under 50 ms), the strip drawn every frame (under
// 1 ms), and the module rendered once for its timeline and waveform.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "author/timeline_lanes.h"
#include "author/timeline_strip.h"
#include "author/tracker_tables.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "timing/MusicSource.h"
#include "timing/audio_summary.h"
#include "timing/module_timing.h"

namespace {

// The showcase loaded once for all the benchmarks of this file.
struct Showcase {
  // Works from inside the demo folder because the module and the script are opened by bare file
  // names, then goes back to the previous folder even when the module could not be read. Any
  // failure leaves script null, and that is the one sign of failure ready() looks at.
  Showcase() {
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(VELMOR_DEMO_DIR) != 0) return;
    ModuleTimeline timeline;
    if (buildModuleTimelineFromFile("showcase.mod", timeline, &sound)) {
      // Length and ruler are taken while the timeline is still whole: the clock below takes it
      // over by move.
      length = static_cast<double>(timeline.frames()) / ModuleTimeline::kSampleRate;
      ruler = moduleRuler(timeline);
      clock = std::make_unique<ModuleClockMusicSource>(std::move(timeline));
      resetSharedState();
      screen.create("512 256");
      script = std::make_unique<VLM_Script>();
      // A script that fails to load is dropped at once, so a non-null pointer means a usable
      // showcase.
      if (script->load("demo.vlm") != 0) script.reset();
    }
    (void)!chdir(previous);
  }
  bool ready() const { return script != nullptr; }
  AudioSummary sound;
  RulerMarks ruler;
  double length = 0.0;
  std::unique_ptr<ModuleClockMusicSource> clock;
  VLM_Surface screen;
  std::unique_ptr<VLM_Script> script;
};

// The static is built at the first call, ahead of the timed loops, so loading is not part of any
// measurement here.
Showcase& showcase() {
  static Showcase loaded;
  return loaded;
}

void BM_ShowcaseLanes(benchmark::State& state) {
  Showcase& demo = showcase();
  if (!demo.ready()) {
    state.SkipWithError("no showcase");
    return;
  }
  size_t lanes = 0;
  for (auto _ : state) {
    // The vector is built and released inside the loop, so the time includes its allocation and
    // its destruction.
    const std::vector<WiringLane> found = computeLanes(*demo.script, demo.screen, *demo.clock, demo.length);
    lanes = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["lanes"] = static_cast<double>(lanes);
  state.counters["seconds"] = demo.length;
}

void BM_TimelineStrip(benchmark::State& state) {
  Showcase& demo = showcase();
  if (!demo.ready()) {
    state.SkipWithError("no showcase");
    return;
  }
  // Lanes and tables are prepared outside the timed loop. The content and the state below keep
  // pointers into them, so both must live, unmoved, until the last frame is drawn.
  const std::vector<WiringLane> lanes = computeLanes(*demo.script, demo.screen, *demo.clock, demo.length);
  const std::vector<TrackerTable> tables = findTrackerTables(demo.script->text());
  TimelineContent content{demo.length, &demo.ruler, &demo.sound, &lanes};
  TimelineView view;
  view.showAll(demo.length);
  // Argument 1 zooms around the middle column of the strip; argument 0 leaves the full view.
  if (state.range(0) != 0) view.zoom(0.1, kStripWidth / 2, demo.length);
  TimelineState now;
  // The loop spans the middle half with the time in its centre: a 60 s module gives a loop from 15
  // to 45 s and a time of 30 s. With the step and lane chosen below, the strip has its markers to
  // draw.
  now.time = demo.length / 2;
  now.looping = true;
  now.loopStart = demo.length / 4;
  now.loopEnd = demo.length * 3 / 4;
  now.tracker = tables.empty() ? nullptr : &tables.front();
  now.playingStep = 12;
  now.hoveredLane = 3;
  std::vector<uint32_t> pixels(static_cast<size_t>(kStripWidth) * kStripHeight);
  for (auto _ : state) {
    drawTimelineStrip(pixels.data(), content, view, now);
    benchmark::DoNotOptimize(pixels.data());
    // Makes the compiler treat the pixels as read by someone else, so the drawing is not optimised
    // away.
    benchmark::ClobberMemory();
  }
}

void BM_ShowcaseTimelineAndSound(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  // The file is read once before timing, so the loop measures the work on bytes in memory and not
  // the disk.
  if (!readModuleFile(std::string(VELMOR_DEMO_DIR) + "/showcase.mod", bytes)) {
    state.SkipWithError("no showcase module");
    return;
  }
  for (auto _ : state) {
    ModuleTimeline timeline;
    AudioSummary sound;
    buildModuleTimeline(bytes, timeline, &sound);
    benchmark::DoNotOptimize(sound.peaks().data());
  }
}

}  // namespace

BENCHMARK(BM_ShowcaseTimelineAndSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseLanes)->Unit(benchmark::kMillisecond);
// The whole demo in view, and a tenth of it.
BENCHMARK(BM_TimelineStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
