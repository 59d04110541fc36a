#pragma once
// The timeline's lanes: for every wiring line that runs a box, the stretches
// of demo time in which its box is switched on (every switch function of
// the call above 0). Found from the functions alone, frame by frame at the
// replay step, without drawing: the functions are pure functions of the
// time and the music position, so this is what a straight run would see.

#include <cstddef>
#include <string>
#include <vector>

class MusicSource;
class VLM_Script;
class VLM_Surface;

struct TimeRange {
  double start = 0.0;
  double end = 0.0;  // the end of the last frame switched on
};

struct WiringLane {
  size_t lineAt = 0;   // offset of the wiring line in the script's text
  std::string line;    // its text
  std::vector<TimeRange> on;
};

// Lanes of `script`'s wiring, one per line that runs a box, in order, from
// time 0 to `length`. Updates the script's functions and the published music
// position on the way; the next frame sets both again. `screen` stands for
// OUT. A line that would stop a frame leaves no lanes at all.
std::vector<WiringLane> computeLanes(VLM_Script& script, VLM_Surface& screen, MusicSource& clock, double length);

// True when `time` lies in one of the lane's ranges.
bool laneOnAt(const WiringLane& lane, double time);
