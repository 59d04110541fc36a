#pragma once
// Grayscale JPEG height maps, one byte per pixel, rows one after another.

#include <cstdint>
#include <string>
#include <vector>

// Decodes fileName into `destination`, which holds exactly
// expectedWidth x expectedHeight bytes. Returns 0 on success and 1 when the
// file cannot be opened or is not a single-channel image of exactly that
// size, judged from its header before anything is decoded: the destination
// is never written past its end. Data the JPEG library cannot decode ends
// the process with the library's message and exit code 1, like every JPEG
// the engine reads.
int32_t loadHeightMap(const std::string& fileName, uint8_t* destination, int32_t expectedWidth,
                      int32_t expectedHeight);

// The height map named by the first word of a box's parameter text, size x
// size bytes. A map that cannot be loaded is fatal: "FICHIER NON TROUVE".
std::vector<uint8_t> loadHeightMapOfBox(const std::string& params, int32_t size);
