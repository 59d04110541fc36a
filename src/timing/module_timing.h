#pragma once
// The timeline of a tracker module, found by rendering it through libopenmpt
// without a sound device, block by block as the player does (ModuleTimeline).
// libopenmpt only decodes: the core stays free of any device or window.

#include <cstdint>
#include <string>
#include <vector>

#include "timing/ModuleTimeline.h"

class AudioSummary;

// False when libopenmpt cannot read the bytes as a module. `sound`, when
// given, receives a summary of the mono audio rendered on the way.
bool buildModuleTimeline(const std::vector<uint8_t>& moduleBytes, ModuleTimeline& timeline,
                         AudioSummary* sound = nullptr);
// The same for a file; false when it cannot be read either.
bool buildModuleTimelineFromFile(const std::string& fileName, ModuleTimeline& timeline,
                                 AudioSummary* sound = nullptr);

// The whole file's bytes; false when it cannot be read.
bool readModuleFile(const std::string& fileName, std::vector<uint8_t>& bytes);
