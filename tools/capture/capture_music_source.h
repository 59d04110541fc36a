#pragma once
// The music position that drives the functions while capturing. The music
// plays exactly along the demo clock, so this is velmor-render's source: a
// module's position from its own timeline (the player's block-by-block
// reading), a stream's from the stream arithmetic at the demo time.

#include <memory>

#include "timing/MusicSource.h"

class IniFile;

// Failures end the process with the player's message ("Can't load music").
std::unique_ptr<MusicSource> makeCaptureMusicSource(const IniFile& settings);
