#include <algorithm>
#include <array>
#include <climits>

#include "boxes/procedural/wave_warp/wave_warp.h"
#include "boxes/procedural/wave_warp/wave_warp_setup.h"
#include "raster/avx2_blocks.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

VELMOR_LEVEL_BEGIN(Avx2)

namespace {

using namespace wave_warp;

// A displacement depends on its coordinate only through s = coordinate >> 12,
// and over one frame s takes a few thousand values at most. The AVX2 loop
// therefore tabulates the displacement (plus 16, as a byte) for every s the
// frame reaches, once per call. Eight columns lie within 16 consecutive
// values of s as long as a column step is at most 8192 (7 * 8192 / 4096
// plus one for the rounding), and a step of the 512-radius circle never
// exceeds about 5800, so one 16-byte window of the table and one byte
// shuffle give eight displacements. The source pixels are then read one by
// one: on the processors at hand eight scalar loads beat a gather.
constexpr int32_t kWaveGroup = 8;
constexpr int64_t kMaxColumnStep = 8192;
constexpr int32_t kWindowBytes = 16;
// s values of one axis a frame may need (an output of 2048 x 2048 reaches
// about 5800), with a window's margin either side.
constexpr int64_t kMaxAxisValues = 8192;
constexpr int32_t kAxisMargin = kWindowBytes;

struct AxisTable {
  std::array<uint8_t, kMaxAxisValues + 2 * kAxisMargin> biased;  // displacement + 16
  int32_t first;                                                  // s of biased[0]
};

// The lowest and highest coordinate of one axis over the frame, exactly
// (the coordinate is affine in row and column, so the corners bound it).
struct AxisSpan {
  int64_t low, high;
};

AxisSpan axisSpan(int32_t start, int32_t rowStep, int32_t columnStep, int32_t width, int32_t height) {
  AxisSpan span{INT64_MAX, INT64_MIN};
  for (const int64_t rows : {int64_t{1}, static_cast<int64_t>(height)}) {
    for (const int64_t columns : {int64_t{0}, static_cast<int64_t>(width) - 1}) {
      const int64_t value = start + rows * rowStep + columns * columnStep;
      span.low = std::min(span.low, value);
      span.high = std::max(span.high, value);
    }
  }
  return span;
}

// Builds the table when the frame allows it: no coordinate leaves the
// 32-bit range (so none wraps), the steps are short enough and the values
// fit the table.
bool buildAxisTable(AxisTable& table, const int8_t* wave, int32_t strength, int32_t phase, int32_t start,
                    int32_t rowStep, int32_t columnStep, int32_t width, int32_t height) {
  if (columnStep < -kMaxColumnStep || columnStep > kMaxColumnStep) return false;
  const AxisSpan span = axisSpan(start, rowStep, columnStep, width, height);
  if (span.low < INT32_MIN || span.high > INT32_MAX) return false;
  const int64_t low = span.low >> 12;
  const int64_t high = span.high >> 12;
  if (high - low + 1 > kMaxAxisValues) return false;
  table.first = static_cast<int32_t>(low) - kAxisMargin;
  // Windows reach a margin beyond the frame's values either side; what
  // they hold there is never selected.
  const auto entries = static_cast<int32_t>(high - low + 1) + 2 * kAxisMargin;
  for (int32_t i = 0; i < entries; ++i) {
    const int32_t s = table.first + i;
    const int32_t index = arithmeticShiftRight(wrapSub(wrapMul(s, strength), phase), 16);
    table.biased[i] = static_cast<uint8_t>(arithmeticShiftRight(wave[index & 255], 3) + 16);
  }
  return true;
}

// The eight biased displacements of a group from its table coordinates t
// (s less the table's first value, so never negative): the window starts
// at the first column's t (the last's when the step is negative, 15 below
// the first), and lane j picks byte t_j - start of it into its low byte.
// `offset` is the backward shift plus 0x80 in bytes 1..3 of every lane:
// those bytes then select nothing (top bit set) and come out 0, and as
// t_j - start is 0..15 no carry reaches them. `start` (the first column's
// t) comes in as a plain integer that the caller keeps beside the vector:
// moving it out of the vector for every group made the loop wait on the
// vector-to-integer transfers, of which it already needs four per group for
// the source indices.
inline __m256i groupDisplacements(const uint8_t* windowBase, __m256i t,
                                                                  __m256i offset, uint32_t start) {
  const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(t));
  const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(windowBase + start));
  const __m256i picks = _mm256_sub_epi32(_mm256_add_epi32(t, offset), first);
  return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(window), picks);
}

// Source indices of one group. The biased displacements are 0..31, the
// bases carry the bias of -16 back: rowBase is (r - 16) * 512 and
// columnBase holds q + j - 16. Away from the source's edges (`inside`) no
// wrap can happen and the index is a plain sum; there columnBase already
// holds rowBase as well.
template <bool inside>
inline __m256i groupIndices(__m256i dx, __m256i dy, __m256i rowBase,
                                                            __m256i columnBase) {
  const __m256i rowOffset = _mm256_slli_epi32(dy, 9);
  if constexpr (inside) {
    return _mm256_add_epi32(columnBase, _mm256_add_epi32(dx, rowOffset));
  } else {
    const __m256i row = _mm256_and_si256(_mm256_add_epi32(rowBase, rowOffset),
                                         _mm256_set1_epi32((kWaveSourceHeight - 1) * kWaveSourceWidth));
    const __m256i column = _mm256_and_si256(_mm256_add_epi32(columnBase, dx), _mm256_set1_epi32(kWaveSourceWidth - 1));
    return _mm256_or_si256(row, column);
  }
}

// What the groups of a call share, and where a row's groups have got to:
// the coordinates less the tables' origins and the undisplaced source
// columns (q + j - 16).
struct WarpSetup {
  const uint8_t* windowX;
  const uint8_t* windowY;
  __m256i offsetX, offsetY, stepU, stepV;
  uint32_t plainStepU, plainStepV;  // stepU and stepV as plain integers
};
struct GroupCursor {
  __m256i u, v, column;
  uint32_t plainU, plainV;  // lane 0 of u and v, as plain integers
};

// The groups of columns from..to - 1 of one output row.
template <bool inside>
[[gnu::always_inline]] inline void warpGroups(uint32_t* out, const uint32_t* source,
                                                                              int32_t from, int32_t to,
                                                                              __m256i rowBase, const WarpSetup& w,
                                                                              GroupCursor& cursor) {
  GroupCursor c = cursor;
  if constexpr (inside) c.column = _mm256_add_epi32(c.column, rowBase);
  // Two groups per pass: the loop is bound by how many instructions the
  // processor takes in per cycle, and this saves a loop test per group.
#pragma GCC unroll 2
  for (int32_t q = from; q < to; q += kWaveGroup) {
    const __m256i dx = groupDisplacements(w.windowX, _mm256_srli_epi32(c.u, 12), w.offsetX, c.plainU >> 12);
    const __m256i dy = groupDisplacements(w.windowY, _mm256_srli_epi32(c.v, 12), w.offsetY, c.plainV >> 12);
    c.plainU += w.plainStepU;
    c.plainV += w.plainStepV;
    const __m256i index = groupIndices<inside>(dx, dy, rowBase, c.column);
    avx2_blocks::copyByIndex8(out + q, source, index);
    c.u = _mm256_add_epi32(c.u, w.stepU);
    c.v = _mm256_add_epi32(c.v, w.stepV);
    c.column = _mm256_add_epi32(c.column, _mm256_set1_epi32(kWaveGroup));
  }
  if constexpr (inside) c.column = _mm256_sub_epi32(c.column, rowBase);
  cursor = c;
}

// Returns false, drawing nothing, when the frame does not allow the tables.
bool warpWithTables(uint32_t* target, int32_t width, int32_t height,
                                                  const uint32_t* source, const int8_t* wave, const WaveFrame& f) {
  AxisTable tableX;
  AxisTable tableY;
  if (!buildAxisTable(tableX, wave, f.strength, f.phaseX, f.rowU, f.rowStepU, f.columnStepU, width, height) ||
      !buildAxisTable(tableY, wave, f.strength, f.phaseY, f.rowV, f.rowStepV, f.columnStepV, width, height)) {
    return false;
  }
  const int32_t backwardX = f.columnStepU < 0 ? kWindowBytes - 1 : 0;
  const int32_t backwardY = f.columnStepV < 0 ? kWindowBytes - 1 : 0;
  // Window start for a group whose first column has t: table index
  // t - backward (t is at least the margin, so never below 0).
  const uint8_t* windowX = tableX.biased.data() - backwardX;
  const uint8_t* windowY = tableY.biased.data() - backwardY;
  constexpr uint32_t kNoPick = 0x80808000u;
  const __m256i offsetX = _mm256_set1_epi32(static_cast<int32_t>(kNoPick + static_cast<uint32_t>(backwardX)));
  const __m256i offsetY = _mm256_set1_epi32(static_cast<int32_t>(kNoPick + static_cast<uint32_t>(backwardY)));
  // Coordinates less first * 4096: their value >> 12 is then s - first
  // exactly. Over the frame the true coordinates stay within the table's
  // values, so these lie in 0..2^26 and a logical shift gives t.
  const int32_t originU = wrapMul(tableX.first, 4096);
  const int32_t originV = wrapMul(tableY.first, 4096);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneU = _mm256_mullo_epi32(_mm256_set1_epi32(f.columnStepU), lanes);
  const __m256i laneV = _mm256_mullo_epi32(_mm256_set1_epi32(f.columnStepV), lanes);
  const __m256i stepU = _mm256_set1_epi32(wrapMul(f.columnStepU, kWaveGroup));
  const __m256i stepV = _mm256_set1_epi32(wrapMul(f.columnStepV, kWaveGroup));
  const int32_t vectorEnd = width & ~(kWaveGroup - 1);
  // Groups whose displaced columns stay within 0..511 whatever the
  // displacements: q - 16 >= 0 and q + 7 + 15 <= 511.
  constexpr int32_t kInsideFirst = 16;
  constexpr int32_t kInsideEnd = (kWaveSourceWidth - 1 - 15 - (kWaveGroup - 1)) / kWaveGroup * kWaveGroup + kWaveGroup;
  const WarpSetup setup{windowX, windowY, offsetX, offsetY, stepU, stepV,
                        static_cast<uint32_t>(wrapMul(f.columnStepU, kWaveGroup)),
                        static_cast<uint32_t>(wrapMul(f.columnStepV, kWaveGroup))};
  int32_t rowU = f.rowU;
  int32_t rowV = f.rowV;
  for (int32_t r = 0; r < height; ++r) {
    rowU = wrapAdd(rowU, f.rowStepU);
    rowV = wrapAdd(rowV, f.rowStepV);
    GroupCursor cursor{_mm256_add_epi32(_mm256_set1_epi32(wrapSub(rowU, originU)), laneU),
                       _mm256_add_epi32(_mm256_set1_epi32(wrapSub(rowV, originV)), laneV),
                       _mm256_sub_epi32(lanes, _mm256_set1_epi32(16)),
                       static_cast<uint32_t>(wrapSub(rowU, originU)), static_cast<uint32_t>(wrapSub(rowV, originV))};
    const __m256i rowBase = _mm256_set1_epi32(wrapMul(r - 16, kWaveSourceWidth));
    uint32_t* out = target + static_cast<int64_t>(r) * width;
    if (r >= 16 && r + 15 < kWaveSourceHeight) {
      const int32_t insideFrom = std::min(kInsideFirst, vectorEnd);
      const int32_t insideTo = std::max(insideFrom, std::min(kInsideEnd, vectorEnd));
      warpGroups<false>(out, source, 0, insideFrom, rowBase, setup, cursor);
      warpGroups<true>(out, source, insideFrom, insideTo, rowBase, setup, cursor);
      warpGroups<false>(out, source, insideTo, vectorEnd, rowBase, setup, cursor);
    } else {
      warpGroups<false>(out, source, 0, vectorEnd, rowBase, setup, cursor);
    }
    // The last few columns.
    int32_t su = wrapAdd(rowU, wrapMul(f.columnStepU, vectorEnd));
    int32_t sv = wrapAdd(rowV, wrapMul(f.columnStepV, vectorEnd));
    for (int32_t q = vectorEnd; q < width; ++q) {
      out[q] = wavePixel(source, wave, f, r, q, su, sv);
      su = wrapAdd(su, f.columnStepU);
      sv = wrapAdd(sv, f.columnStepV);
    }
  }
  return true;
}

}  // namespace

void waveWarpPixelsAvx2(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                        const int8_t* wave, const WaveFrame& f) {
  // Drawn in place, the warp reads pixels it has already rewritten, so only
  // the SSE2 loop, in memory order, gives the same picture then.
  if (target != source && warpWithTables(target, width, height, source, wave, f)) return;
  sse2::waveWarpPixelsSse2(target, width, height, source, wave, f);
}

VELMOR_LEVEL_END(Avx2)

#endif
