#pragma once
// The timeline of a tracker module, found by rendering it through libopenmpt
// without a sound device, block by block as the player does (ModuleTimeline).
// libopenmpt only decodes: the core stays free of any device or window.

#include <cstdint>
#include <string>
#include <vector>

#include "timing/ModuleTimeline.h"

// False when libopenmpt cannot read the bytes as a module.
bool buildModuleTimeline(const std::vector<uint8_t>& moduleBytes, ModuleTimeline& timeline);
// The same for a file; false when it cannot be read either.
bool buildModuleTimelineFromFile(const std::string& fileName, ModuleTimeline& timeline);

// The whole file's bytes; false when it cannot be read.
bool readModuleFile(const std::string& fileName, std::vector<uint8_t>& bytes);
