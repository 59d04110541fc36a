/*
 * Builds what a front end needs before its first frame: a cleared screen, the start image, a music
 * clock and the loaded script. openDemo hands a failed load back in its result, while an
 * unreadable image or module, and a failed load in openDemoOrStop, go to fatalError. The script
 * gets the music source as a bare pointer, so the caller must keep that source alive as long as
 * the script uses it.
 */
#include "demo/demo_opener.h"

#include <utility>

#include "base/messages.h"
#include "timing/module_timing.h"

std::unique_ptr<VLM_Surface> makeScreen() {
  auto screen = std::make_unique<VLM_Surface>(kScreenWidth, kScreenHeight);
  screen->clear();
  return screen;
}

std::unique_ptr<VLM_Surface> loadStartImage(const DemoSettings& settings) {
  auto image = std::make_unique<VLM_Surface>();
  if (image->loadJpeg(settings.startImage) != 0) {
    fatalError(formatMessage(kCannotLoadFileFormat, settings.startImage.c_str()));
  }
  return image;
}

std::unique_ptr<MusicSource> makeMusicClock(const MusicSettings& music) {
  // A stream's file is not opened here, since its clock needs only the tempo.
  if (music.isStream()) return std::make_unique<StreamClockMusicSource>(music.tempo);
  ModuleTimeline timeline;
  if (!buildModuleTimelineFromFile(music.fileName, timeline)) fatalError(kCannotLoadMusicMessage);
  return std::make_unique<ModuleClockMusicSource>(std::move(timeline));
}

OpenedDemo openDemo(const std::string& scriptName, MusicSource* music) {
  OpenedDemo demo;
  demo.script = std::make_unique<VLM_Script>(music);
  demo.result = demo.script->load(scriptName);
  return demo;
}

OpenedDemo openDemo(const DemoSettings& settings, MusicSource* music) { return openDemo(settings.scriptName, music); }

const char* loadFailureMessage(LoadResult result) {
  switch (result) {
    case kScriptLoaded:
      return nullptr;
    case kScriptNotFound:
      return kScriptNotFoundMessage;
    case kScriptInvalid:
      return kScriptInvalidMessage;
  }
  // Reached only by a value outside the three cases, so nullptr still means loaded and nothing
  // else.
  return kScriptInvalidMessage;
}

std::unique_ptr<VLM_Script> openDemoOrStop(const std::string& scriptName, MusicSource* music) {
  OpenedDemo demo = openDemo(scriptName, music);
  if (demo.result != kScriptLoaded) fatalError(loadFailureMessage(demo.result));
  return std::move(demo.script);
}
