#pragma once
// Inspecting a demo in author mode without changing it: a frame drawn with
// some wiring lines left out (muted, or all but a solo one), and a declared
// surface shown in place of the screen.

#include <cstdint>
#include <vector>

class MusicSource;
class VLM_Script;
class VLM_Surface;

// One frame at `time` as VLM_Script::frameAt draws it, except that the
// n-th line that runs a box runs only when shown[n] is not 0 (lines past
// the list's end run; with an empty list it is frameAt itself). A line that would stop the frame throws as there.
void frameShowing(VLM_Script& script, VLM_Surface& screen, MusicSource& clock, double time,
                  const std::vector<uint8_t>& shown);

// `surface`'s top-left 512 x 256 pixels into `view` (512 x 256), black
// where the surface is smaller.
void viewOfSurface(const VLM_Surface& surface, VLM_Surface& view);
