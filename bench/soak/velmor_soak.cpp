// Soak run: plays a demo script headless in loops of frames at a fixed
// frame rate, loads the script again every few loops, and prints the
// resident memory after each loop, so that a leak or a growing cache shows
// as a rising column.
//
//   velmor-soak --script FILE [--bpm B] [--fps F] [--frames-per-loop N]
//               [--loops L] [--reload-every K]

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/messages.h"
#include "demo/demo_opener.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "timing/HiResTimer.h"
#include "timing/MusicSource.h"

namespace {

int64_t residentKiB() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) / 1024 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptName;
  double bpm = 125.0;
  double fps = 60.0;
  int framesPerLoop = 5530;
  int loops = 40;
  int reloadEvery = 10;
  CLI::App app{"Plays a demo script headless in loops and prints the resident memory after each loop."};
  app.add_option("--script", scriptName, "demo script, relative to the current directory")->required();
  app.add_option("--bpm", bpm, "stream tempo: the music position follows the demo time (default 125)");
  app.add_option("--fps", fps, "frames per second of demo time (default 60)");
  app.add_option("--frames-per-loop", framesPerLoop, "frames of one loop (default 5530, the showcase)");
  app.add_option("--loops", loops, "number of loops (default 40: an hour of frames at 60 fps)");
  app.add_option("--reload-every", reloadEvery, "load the script again after this many loops (default 10)");
  CLI11_PARSE(app, argc, argv);
  if (fps <= 0.0 || framesPerLoop <= 0 || loops <= 0 || reloadEvery <= 0) {
    std::fprintf(stderr, "velmor-soak: --fps, --frames-per-loop, --loops and --reload-every must be positive\n");
    return 2;
  }

  StreamClockMusicSource music(bpm);
  VLM_Surface screen;
  screen.create("512 256");
  screen.clear();
  std::printf("before loading: resident %lld KiB\n", static_cast<long long>(residentKiB()));
  std::unique_ptr<VLM_Script> script = openDemoOrStop(scriptName, &music);
  std::printf("loaded: resident %lld KiB\n", static_cast<long long>(residentKiB()));
  std::fflush(stdout);
  HiResTimer loopTimer;
  for (int loop = 1; loop <= loops; ++loop) {
    loopTimer.start();
    for (int k = 0; k < framesPerLoop; ++k) script->frameAt(screen, static_cast<float>(k / fps));
    const double seconds = loopTimer.elapsed();
    bool reloaded = false;
    if (loop % reloadEvery == 0 && loop < loops) {
      script.reset();
      script = openDemoOrStop(scriptName, &music);
      reloaded = true;
    }
    std::printf("loop %d: %d frames in %.1f s, resident %lld KiB%s\n", loop, framesPerLoop, seconds,
                static_cast<long long>(residentKiB()), reloaded ? " (script loaded again)" : "");
    std::fflush(stdout);
  }
  return 0;
}
