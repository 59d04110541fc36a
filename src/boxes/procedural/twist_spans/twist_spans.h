#pragma once
// The voxel twist's rows: for each of the 256 rows, the column's samples of
// both sweeps placed and lit, the spans between consecutive samples drawn
// in drawing order (the left sweep, then the right one), each pixel the
// lit texel of its span's texture column. The plain tier draws every span
// whole, in drawing order, as the box's renderPlain does; the other tiers
// draw only what shows and must give its pixels.
//
// How: Every row first places and lights all its samples and
// works out every span's steps, then walks the spans in reverse drawing
// order to find where each one shows, no later span overwriting it: there
// it spreads its texture column and light over a row of columns, and the
// row is then shaded in one pass over the columns the spans cover, so a
// hidden pixel is never computed. Pixel j of a span is uf + j * du (and
// lf + j * dl) in wrapped arithmetic, exactly what j steps of the plain
// loop add up to, so a span can start anywhere inside itself.
//
// What the later spans of a sweep cover is a single range: consecutive
// spans share a sample, so spans k + 1 .. last (joining samples k .. last)
// cover every column from the lowest to the highest of those samples,
// the highest excluded. Span k (samples k - 1 and k, sample k inside that
// range) therefore shows only where sample k - 1 extends the range, and the
// range grows by exactly that part. The right sweep is drawn after the left
// one, so the left sweep's parts also lose the right sweep's whole range.

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace twist_spans {

// Room for the two sweeps, a multiple of four so that the samples can be
// placed four at a time; the entries past the last sample are harmless
// padding.
constexpr int32_t kMaxSamples = 128;

// The samples of a frame in drawing order (the left sweep, then the right
// one) with everything about them that does not depend on the row.
struct FrameAngles {
  int32_t count = 0;
  int32_t rightStart = 0;           // first sample of the right sweep
  double cosine[kMaxSamples] = {};  // table cosine of phi
  double lightCos[kMaxSamples] = {};  // light direction
  double lightSin[kMaxSamples] = {};
  int32_t u[kMaxSamples] = {};       // texture column, scroll included
  int32_t column[kMaxSamples] = {};  // u & 255: the sample's texel in its row
};

// The box's tables; the normal map has a spare float after its last normal.
struct TwistTables {
  const uint8_t* height;
  const float* normals;
};

using DrawTwistRowsEntry = void (*)(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                                   const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture);

// The entry point: the tier the level in effect allows. widths[i] and
// textureRows[i] are row i's width factor g and texture row ro; pixels is
// the 512 x 256 output, texture 65 536 texels that are not the output.
void drawTwistRows(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                   const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture);

// Every span whole, in drawing order: the reference.
void drawTwistRowsPlain(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                        const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture);
// Samples one by one, pixels one by one where they show.
void drawTwistRowsScalar(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                         const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture);
#if defined(VELMOR_X86)
namespace avx2 {
// Four samples and spans, eight pixels at a time.
void drawTwistRowsAvx2(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                       const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture);
}  // namespace avx2
#endif

const simd::KernelTable<DrawTwistRowsEntry>& drawTwistRowsTable();

}  // namespace twist_spans
