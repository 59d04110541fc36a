/*
 * Chooses the capture's music clock from the settings: stream arithmetic at the configured tempo,
 * or a timeline built by reading through the whole module beforehand.
 */
#include "capture/capture_music_source.h"

#include <string>
#include <utility>

#include "base/messages.h"
#include "capture/music_track.h"
#include "script/IniFile.h"
#include "timing/module_timing.h"

std::unique_ptr<MusicSource> makeCaptureMusicSource(const IniFile& settings) {
  if (settingsNameAStream(settings)) {
    double tempo = 140.0;
    settings.getDouble("[VLM_ZIK]", "BPM", tempo);
    return std::make_unique<StreamClockMusicSource>(tempo);
  }
  std::string fileName;
  settings.getString("[VLM_ZIK]", "FileName", fileName);
  ModuleTimeline timeline;
  // fatalError ends the process, so a failed timeline never reaches the source below.
  if (!buildModuleTimelineFromFile(fileName, timeline)) fatalError("Can't load music");
  return std::make_unique<ModuleClockMusicSource>(std::move(timeline));
}
