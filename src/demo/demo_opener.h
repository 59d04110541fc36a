#pragma once
// Opening a demo, written once for every front end: the player, author
// mode, velmor-render, velmor-capture, the checker and a web page. A front
// end differs only in how it shows frames, plays sound and takes input:
//
//   DemoSettings settings = readDemoSettings();        // demo/demo_settings.h
//   auto screen = makeScreen();
//   auto startImage = loadStartImage(settings);          // shown while loading
//   auto clock = makeMusicClock(settings.music);         // or a player of its own
//   OpenedDemo demo = openDemo(settings, clock.get());
//   if (demo.result != kScriptLoaded) fatalError(loadFailureMessage(demo.result));
//   ... the intro (demo/intro.h), then demo.script->start() (music, then
//   the demo clock) or, without a clock of the engine's own,
//   demo.script->frameAt(*screen, time) for each frame.
//
// Files are named relative to the current folder, as the engine has always
// read them. Nothing here needs a window or a sound device.

#include <memory>
#include <string>

#include "demo/demo_settings.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "timing/MusicSource.h"

// A new screen surface (kScreenWidth x kScreenHeight), cleared to black.
std::unique_ptr<VLM_Surface> makeScreen();

// The start image ("[OPTIONS]" "StartImage"), read as JPEG whatever its
// name. One that cannot be read ends the engine with "Impossible de charger
// le fichier %s".
std::unique_ptr<VLM_Surface> loadStartImage(const DemoSettings& settings);

// The music position from the demo time alone, for a front end that plays
// the music beside the frames or not at all: a stream's position counted at
// its tempo, a module's from its own rows, speeds and tempos. A module that
// cannot be read ends the engine with "Can't load music".
std::unique_ptr<MusicSource> makeMusicClock(const MusicSettings& music);

struct OpenedDemo {
  LoadResult result = kScriptNotFound;
  std::unique_ptr<VLM_Script> script;  // the loaded script; also kept when loading failed
};

// Loads the script named `scriptName`, or the one the settings name, with
// its boxes, functions and surfaces. `music` (borrowed, may be nullptr) is
// what its frames read the position from and what start() starts. Errors
// inside a declaration end the engine there, as always.
OpenedDemo openDemo(const std::string& scriptName, MusicSource* music);
OpenedDemo openDemo(const DemoSettings& settings, MusicSource* music);

// The engine's fatal message for a load that failed ("Script non trouvé!!",
// "Script non valide!!"); nullptr for kScriptLoaded.
const char* loadFailureMessage(LoadResult result);

// openDemo, ending the engine with its message when the script does not
// load: what every front end that plays does.
std::unique_ptr<VLM_Script> openDemoOrStop(const std::string& scriptName, MusicSource* music);
