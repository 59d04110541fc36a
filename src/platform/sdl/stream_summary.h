#pragma once
// The waveform summary of a streamed music file, decoded whole through
// libsndfile (the channels mixed to their largest magnitude), for the
// author mode's timeline.

#include <string>

class AudioSummary;

// False when libsndfile cannot read the file; `seconds` is its length.
bool summarizeStream(const std::string& fileName, AudioSummary& sound, double& seconds);
