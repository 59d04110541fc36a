#pragma once
// 24-bit BMP writing: the screenshot layout (58-byte header with one zero
// colour-table entry, bottom-up rows), for any size; rows are padded to a
// multiple of 4 bytes when the width needs it.

#include <cstdint>
#include <string>
#include <vector>

class VLM_Surface;

// Blue, green, red triples of the surface's pixels, top row first.
std::vector<uint8_t> surfaceToTriples(const VLM_Surface& surface);

// The whole file as bytes.
std::vector<uint8_t> encodeBmp(const uint8_t* triples, int32_t width, int32_t height);

// 0 when written, 1 when the file cannot be created.
int32_t writeBmp(const std::string& fileName, const uint8_t* triples, int32_t width, int32_t height);
int32_t writeSurfaceBmp(const std::string& fileName, const VLM_Surface& surface);
