// A demo script: loaded, then three frames at different demo times, so
// that every declared box's process and every function runs on what the
// fuzzer wrote. Run in the showcase's folder, whose pictures, height maps,
// palette and objects the script may name.

#include "fuzz_support.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "timing/MusicSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const std::string fileName = scratchFile("demo.vlm", data, size);
  resetSharedState();
  runUntilEngineExit([&] {
    // The position follows the demo time as a stream at 125 BPM does.
    StreamClockMusicSource music(125.0);
    VLM_Surface screen;
    screen.create("512 256");
    screen.clear();
    VLM_Script script(&music);
    if (script.load(fileName) != 0) return;
    script.start();
    for (const float time : {0.0f, 7.3f, 61.25f}) script.frameAt(screen, time);
  });
  return 0;
}
