#pragma once
// Grayscale JPEG height maps, one byte per pixel, rows one after another.

#include <cstdint>
#include <string>

// Decodes fileName into `destination`, which holds exactly
// expectedWidth x expectedHeight bytes. Returns 0 on success and 1 when the
// file cannot be opened or is not a single-channel image of exactly that
// size: the destination is never written past its end. Data the JPEG
// library cannot decode ends the process through its standard error
// handler (exit code 1), like every JPEG the engine reads.
int32_t loadHeightMap(const std::string& fileName, uint8_t* destination, int32_t expectedWidth,
                      int32_t expectedHeight);
