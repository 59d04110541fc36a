// Seeking in author mode: a fresh showcase script brought to its last
// frames as a straight run at 60 frames a second would leave it, then that
// frame drawn. The target is at most one second on the machine of record.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "author/seek_replay.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "timing/MusicSource.h"
#include "timing/module_timing.h"

namespace {

void BM_SeekToShowcaseEnd(benchmark::State& state) {
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr || chdir(VELMOR_DEMO_DIR) != 0) {
    state.SkipWithError("no showcase folder");
    return;
  }
  ModuleTimeline timeline;
  if (!buildModuleTimelineFromFile("showcase.mod", timeline)) {
    state.SkipWithError("no showcase module");
    return;
  }
  ModuleClockMusicSource clock(std::move(timeline));
  constexpr double kEnd = 92.0;
  int64_t drawn = 0;
  int64_t advanced = 0;
  for (auto _ : state) {
    resetSharedState();
    VLM_Surface screen;
    screen.create("512 256");
    screen.clear();
    auto script = std::make_unique<VLM_Script>();
    script->load("demo.vlm");
    const ReplayCount count = replayBefore(*script, screen, kEnd, clock);
    refreshMusicPosition(clock, kEnd);
    script->frameAt(screen, static_cast<float>(kEnd));
    benchmark::DoNotOptimize(screen.pixels);
    drawn = count.drawn;
    advanced = count.advanced;
  }
  state.counters["drawn_calls"] = static_cast<double>(drawn);
  state.counters["state_calls"] = static_cast<double>(advanced);
  (void)!chdir(previous);
}

}  // namespace

BENCHMARK(BM_SeekToShowcaseEnd)->Unit(benchmark::kMillisecond);
