#pragma once
// Soft additive grey line of the wireframe drawing: each step along the
// major axis lights five pixels across the line with a tent-shaped weight.

#include <cstdint>

class VLM_Surface;

// Adds a line from (x0, y0) to (x1, y1) (frame pixels) of the given
// intensity (clamped to 255; 0 or less draws nothing) to a 512 x 256 frame;
// a surface of another size is left alone, and so is a line whose two ends
// coincide.
void drawGlowLine(VLM_Surface& dst, float x0, float y0, float x1, float y1, int32_t intensity);
