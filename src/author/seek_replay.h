#pragma once
// Seeking in author mode shows what a straight run would show: a freshly
// loaded script is brought to the state that running it from time 0 at a
// fixed step of 1/60 s would leave, and then draws the target frame.
//
// Drawing every earlier frame would cost seconds, so only what a later frame
// can see is replayed. One pass evaluates the functions of every earlier
// frame and notes which calls certainly overwrite their whole output; a
// backward pass then follows which surfaces are still read later (all of
// them after the last replayed frame): a call runs when it keeps state of
// its own (through advanceState, which may skip the drawing) or when it
// writes a surface that is read later, and a surface stops being needed
// before a call that overwrites it whole. The forward pass runs just those
// calls, with the frames' own music positions and function values.

#include <cstdint>

class MusicSource;
class VLM_Script;
class VLM_Surface;

constexpr double kReplayStep = 1.0 / 60.0;

struct ReplayCount {
  int64_t frames = 0;     // earlier frames, at 0, 1/60, 2/60, ... below the target
  int64_t calls = 0;      // box calls a straight run makes in them
  int64_t drawn = 0;      // of those, run with their drawing
  int64_t advanced = 0;   // run for their state only
};

// Replays the frames before `target` on `script` (freshly loaded) and the
// screen. `clock` gives each frame's music position from its time.
ReplayCount replayBefore(VLM_Script& script, VLM_Surface& screen, double target, MusicSource& clock);

// The time of replayed frame k.
inline float replayFrameTime(int64_t k) { return static_cast<float>(static_cast<double>(k) * kReplayStep); }
