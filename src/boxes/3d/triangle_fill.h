#pragma once
// Scan-line triangle fillers of the 3D boxes. They walk the edges in 16.16
// fixed point and write straight into a 512 x 256 frame with the fixed row
// stride 512, clipping pixel by pixel. Corners are in frame pixels (x to the
// right, y downward). A destination of another size, or a texture with fewer
// than TW x 256 pixels, is left alone: nothing is drawn.

#include <cstdint>

class VLM_Surface;

// Fills the triangle with one colour word.
void fillFlatTriangle(VLM_Surface& dst, float x0, float y0, float x1, float y1, float x2, float y2,
                      uint32_t colour);

// Fills the triangle from a texture of 256 x 256 texels (stride 256), with
// affine mapping; (uk, vk) are the texel coordinates of corner k.
void fillTexturedTriangle(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1, float y1,
                          float x2, float y2, float u0, float v0, float u1, float v1, float u2, float v2);

// The same with a texture of 512 x 256 texels (stride 512).
void fillTexturedTriangle512(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1, float y1,
                             float x2, float y2, float u0, float v0, float u1, float v1, float u2, float v2);

// One triangle of a list: its screen corners and, for each, its texel
// coordinates.
struct TexturedCorners {
  float x0, y0, x1, y1, x2, y2;
  float u0, v0, u1, v1, u2, v2;
};

// triangles[0 .. count-1] in this order, drawn exactly as that many calls of
// fillTexturedTriangle (fillTexturedTriangle512) would draw them; a list lets
// the fast filler prepare each triangle while the one before it is drawn.
void fillTexturedTriangles(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                           int32_t count);
void fillTexturedTriangles512(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                              int32_t count);

// n / w for a span width w >= 1, truncated toward zero exactly as the
// integer division: the per-pixel texel steps of the fast textured fillers.
int32_t divideBySpanWidth(int32_t n, int32_t w);

// The same quotients for eight spans at once, n[k] / w[k] for widths from 1
// to 65535, the way the eight-row set-ups of the fast fillers form them.
void divideBySpanWidthsInLanes(const int32_t* n, const int32_t* w, int32_t* quotients);

// The two textured fillers written out plainly, one clamped texel fetch per
// pixel and every slope divided where it is used: the reference that the
// faster ones above must match pixel for pixel.
void fillTexturedTrianglePlain(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1, float y1,
                               float x2, float y2, float u0, float v0, float u1, float v1, float u2, float v2);
void fillTexturedTriangle512Plain(const VLM_Surface& texture, VLM_Surface& dst, float x0, float y0, float x1,
                                  float y1, float x2, float y2, float u0, float v0, float u1, float v1, float u2,
                                  float v2);
