// Opening the music: the player reads "[VLM_ZIK]" from the settings and
// opens a module (libopenmpt) or a stream (libsndfile) through SDL's dummy
// audio driver, then publishes positions. The first byte picks the kind;
// the rest is the music file.

#include <SDL.h>

#include <cstdlib>

#include "fuzz_support.h"
#include "platform/sdl/SdlMusicPlayer.h"
#include "demo/demo_settings.h"
#include "script/shared_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  if (size < 1) return 0;
  const bool stream = (data[0] & 1) != 0;
  const std::string musicName = scratchFile(stream ? "music.flac" : "music.mod", data + 1, size - 1);
  const std::string settingsText = std::string("[VLM_ZIK]\nType ") + (stream ? "1" : "0") + "\nFileName \"" +
                                   musicName + "\"\nBPM 125\n";
  const std::string settingsName =
      scratchFile("Engine.ini", reinterpret_cast<const uint8_t*>(settingsText.data()), settingsText.size());
  resetSharedState();
  runUntilEngineExit([&] {
    SdlMusicPlayer player(readDemoSettings(settingsName).music);
    player.startMusic();
    for (const double time : {0.0, 0.5, 1.0}) refreshMusicPosition(player, time);
    player.stopMusic();
  });
  return 0;
}
