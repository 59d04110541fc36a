#pragma once

#include <cstdint>
#include <string>

class VLM_Surface;

// Writes the surface as an 8-bit RGB PNG (libpng). 0 when written.
int32_t writeSurfacePng(const std::string& fileName, const VLM_Surface& surface);
