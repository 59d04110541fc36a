#pragma once
// Scan-line triangle fillers of the 3D boxes. They walk the edges in 16.16
// fixed point and write straight into a 512 x 256 frame with the fixed row
// stride 512, clipping pixel by pixel. Corners are in frame pixels (x to the
// right, y downward). A destination of another size, or a texture with fewer
// than TW x 256 pixels, is left alone: nothing is drawn.
//
// The textured fillers are a kernel with these tiers, each drawing exactly
// the plain pixels (what each changes in method is said in its file):
//   Plain   triangle_fill_plain.cpp, one clamped texel fetch per pixel and
//           every slope divided where it is used (the flat filler too);
//   Scalar  triangle_fill_scalar.cpp;
//   Avx2    triangle_fill_avx2.h and .cpp, eight rows set up at a time;
//   Avx512  triangle_fill_avx512.cpp, sixteen at a time; for the wide
//           texture only (on the 256-wide environment maps the spans over
//           an object's small faces are mostly a few pixels long, and the
//           sixteen-pixel steps measured no faster there).
// The vector tiers draw from a texture apart from the frame: a frame that is
// its own texture is drawn by the scalar tier, which reads a span's pixels
// in order as the plain one does.
//
// Span steps. A span's per-pixel texel steps are its texel change n divided
// by its width w, truncated toward zero as the integer division truncates.
// The tiers reach that quotient in two ways:
// - one span at a time, divideByReciprocal: the high word of the 32 x 64-bit
//   product of |n| with ceil(2^64 / w) is the quotient of any 32-bit
//   magnitude by w (Lemire, Kaser and Kurz, "Faster remainder by direct
//   computation", 2019); widths from 1024 on are divided as they are;
// - many spans at a time, in the lanes of a vector: through a double
//   division. For 0 < w < 2^21 and any 32-bit n the double quotient lies
//   within 2^-22 of n / w (one rounding of a value below 2^31), while a
//   quotient that is not whole lies at least 1 / w > 2^-21 from the next
//   whole number: truncating it gives the integer division's result.

#include <cstdint>

#include "simd/kernel_table.h"

class VLM_Surface;

// Fills the triangle with one colour word.
void fillFlatTriangle(VLM_Surface& dst, float x0, float y0, float x1, float y1, float x2, float y2,
                      uint32_t colour);

// One triangle of a list: its screen corners and, for each, its texel
// coordinates.
struct TexturedCorners {
  float x0, y0, x1, y1, x2, y2;
  float u0, v0, u1, v1, u2, v2;
};

// Fills triangles[0 .. count-1], in this order, from a texture of 256 x 256
// texels (stride 256) with affine mapping; (uk, vk) are the texel
// coordinates of corner k. A list lets the vector tiers set each triangle up
// while the one before it is drawn.
void fillTexturedTriangles(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                           int32_t count);

// The same from a wide texture of 512 x 256 texels (stride 512).
void fillTexturedTrianglesWide(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                               int32_t count);

namespace triangle_fill {

// The tiers of both textured fillers, and their tables.
using TexturedTrianglesEntry = void (*)(const VLM_Surface& texture, VLM_Surface& dst,
                                        const TexturedCorners* triangles, int32_t count);
void fillTexturedTrianglesPlain(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                int32_t count);
void fillTexturedTrianglesWidePlain(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                    int32_t count);
void fillTexturedTrianglesScalar(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                 int32_t count);
void fillTexturedTrianglesWideScalar(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                     int32_t count);
namespace avx2 {
void fillTexturedTrianglesAvx2(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                               int32_t count);
void fillTexturedTrianglesWideAvx2(const VLM_Surface& texture, VLM_Surface& dst, const TexturedCorners* triangles,
                                   int32_t count);
}  // namespace avx2
namespace avx512 {
void fillTexturedTrianglesWideAvx512(const VLM_Surface& texture, VLM_Surface& dst,
                                     const TexturedCorners* triangles, int32_t count);
}  // namespace avx512
const simd::KernelTable<TexturedTrianglesEntry>& fillTexturedTrianglesTable();
const simd::KernelTable<TexturedTrianglesEntry>& fillTexturedTrianglesWideTable();

// The span steps of kSpanStepLanes spans, quotients[k] = n[k] / w[k] for
// widths from 1 to 65535, as each tier divides them (see above): the
// integer division (Plain), divideByReciprocal (Scalar), double divisions
// in lanes (Avx2, Avx512). For the tests; the fillers divide inline.
constexpr int32_t kSpanStepLanes = 16;
using SpanStepsEntry = void (*)(const int32_t* n, const int32_t* w, int32_t* quotients);
void divideSpanStepsPlain(const int32_t* n, const int32_t* w, int32_t* quotients);
void divideSpanStepsScalar(const int32_t* n, const int32_t* w, int32_t* quotients);
namespace avx2 {
void divideSpanStepsAvx2(const int32_t* n, const int32_t* w, int32_t* quotients);
}
namespace avx512 {
void divideSpanStepsAvx512(const int32_t* n, const int32_t* w, int32_t* quotients);
}
const simd::KernelTable<SpanStepsEntry>& divideSpanStepsTable();

}  // namespace triangle_fill
