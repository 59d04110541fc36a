#pragma once
// The window title of the author mode, which says where the demo stands so
// that other tools and tests can read it:
//   "velmor — FOLDER — MM:SS.cc — ORDER:ROW" (a stream: "— BAR.BEAT", both
//   counted from 1), then "— paused" and "— loop A–B" when they hold.

#include <string>

#include "timing/music_position.h"

struct AuthorTitle {
  std::string folder;
  double time = 0.0;
  bool module = true;
  MusicPosition position;    // a module's
  double streamTempo = 0.0;  // beats per minute, for a stream
  bool paused = false;
  bool looping = false;
  double loopStart = 0.0;
  double loopEnd = 0.0;
};

std::string authorTitle(const AuthorTitle& title);
// "MM:SS.cc", hundredths truncated.
std::string minutesSeconds(double time);
