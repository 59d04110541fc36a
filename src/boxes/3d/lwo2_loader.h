#pragma once
// Reader of LightWave LWO2 object files: the point list ("PNTS") and the
// triangle list ("POLS") of a triangle mesh; every other chunk is skipped.

#include <cstddef>
#include <cstdint>
#include <string>

#include "boxes/3d/Mesh3D.h"

// Exit codes of an object file that cannot be used.
constexpr int kExitObjectUnusable = 1;  // not LWO2, not triangles, or broken
constexpr int kExitObjectMissing = 2;
constexpr int kExitObjectReadError = 3;

// Parses a whole file held in memory into mesh.points and mesh.triangles.
// Returns true on success; false for a file that cannot be used (a wrong
// header, a polygon that is not a triangle, a chunk or list running past the
// data or the FORM, a point index out of range, triangles before any
// points). Never reads outside data[0 .. size-1].
bool parseLwo2(const uint8_t* data, size_t size, Mesh3D& mesh);

// Reads the file and parses it. Never returns on failure: it prints the
// loader's line on standard error (or nothing, for an unusable file) and
// ends the process with the codes above.
Mesh3D loadLwo2(const std::string& fileName);

// What loadLwo2 does for a file that cannot be opened; also used for a
// parameter text that names no usable file.
[[noreturn]] void exitObjectNotOpened(const std::string& fileName);
