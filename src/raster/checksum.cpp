/*
 * Folds the pixel words into one 64-bit value; their order affects the result.
 */
#include "raster/checksum.h"

#include "raster/VLM_Surface.h"

uint64_t surfaceChecksum(const VLM_Surface& surface) {
  uint64_t hash = 1469598103934665603ull;
  for (int64_t i = 0; i < surface.pixelCount(); ++i) {
    hash ^= surface.pixels[i];
    hash *= 1099511628211ull;
  }
  return hash;
}
