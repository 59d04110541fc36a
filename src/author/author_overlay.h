#pragma once
// What the author mode shows over the picture: a status line (demo time,
// order and row or beat, frame rate, the frame's render time, paused,
// looping) and, after a failed load, its findings, first error first. It is
// drawn into a copy of the frame, so screenshots never contain it.

#include <cstdint>
#include <string>
#include <vector>

#include "timing/music_position.h"

class VLM_Surface;

struct AuthorStatus {
  double time = 0.0;
  bool module = true;
  MusicPosition position;
  double streamTempo = 0.0;  // beats per minute, for a stream
  double framesPerSecond = 0.0;
  double renderMilliseconds = 0.0;
  bool paused = false;
  bool looping = false;
};

// "t 12.34 s  order 3 row 12  60.0 fps  2.10 ms" (a stream: "beat 45.25"),
// then "  paused" and "  loop" when they hold.
std::string authorStatusLine(const AuthorStatus& status);

// The frame with the status line at the top and the findings below it,
// long ones cut into lines of the picture's width: 512 x 256 pixels.
void composeAuthorPicture(const VLM_Surface& screen, const std::string& status,
                          const std::vector<std::string>& findings, std::vector<uint32_t>& picture);

// Findings beyond this many lines are left out; the last line says how many.
constexpr size_t kMaxFindingLines = 8;
