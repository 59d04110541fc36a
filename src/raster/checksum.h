#pragma once

#include <cstdint>

class VLM_Surface;

// FNV-1a over the pixel words: a compact fingerprint of a frame.
uint64_t surfaceChecksum(const VLM_Surface& surface);
