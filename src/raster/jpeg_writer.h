#pragma once

#include <cstdint>
#include <string>

class VLM_Surface;

// Writes the surface as a baseline JPEG (libjpeg). Grayscale keeps the blue
// channel. The same input always gives the same bytes. 0 when written.
int32_t writeSurfaceJpeg(const std::string& fileName, const VLM_Surface& surface, int quality, bool grayscale);
