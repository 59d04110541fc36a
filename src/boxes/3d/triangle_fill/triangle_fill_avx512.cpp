// The AVX-512 tier of the textured filler from the wide texture: the AVX2
// tier's method with sixteen lanes. Sixteen rows of a part are set up
// together (a part of these small triangles is mostly one such batch; the
// middle row is the lower part's first), and a span is drawn sixteen pixels
// per step: the step's texel positions in the lanes of one vector, its texels
// read through a window of two or four texel rows of sixteen columns (plain
// loads and two-register permutes) when they all lie in one, one by one
// otherwise, and its pixels written under a mask of the span's length. The
// set-up of a batch also places the windows and masks of each span's first
// two steps, so that drawing a span of up to 32 pixels takes no decision but
// whether its texels fit the window. A batch of rows whose texels move
// steeply through the texture rows, which rarely fit a window, is drawn as
// the AVX2 tier draws it. Measured: a sixteen-texel gather costs about as
// much as two steps through a window here, and no less than sixteen loads one
// by one.

#include <algorithm>
#include <cstdint>

#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "boxes/3d/triangle_fill/triangle_fill_avx2.h"
#include "boxes/3d/triangle_fill/triangle_fill_setup.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "simd/avx2_blocks.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace triangle_fill {
VELMOR_LEVEL_BEGIN(Avx512)
namespace {

// start + j * slope in lane j, wrapped as j additions would wrap it.
__attribute__((always_inline)) inline __m512i alongLanesAvx512(Fixed16 start, Fixed16 slope) {
  return _mm512_add_epi32(_mm512_set1_epi32(start),
                          _mm512_mullo_epi32(_mm512_set1_epi32(slope),
                                             _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
}

// The texel window a step of sixteen pixels tries first: the texel index
// of its top left texel, and that texel's row and column in 16.16.
struct TexelWindow {
  int32_t start;
  int32_t rowOrigin;
  int32_t columnOrigin;
};

// The window that holds the clamped texels of a step's first and last
// pixels (between which the texels of a step whose positions do not wrap
// lie), moved inside the texture where it would reach past it.
template <int32_t TW>
inline TexelWindow windowOf(Fixed16 uFirst, Fixed16 vFirst, Fixed16 uLast, Fixed16 vLast) {
  const auto clampTo = [](int32_t value, int32_t last) { return value < 0 ? 0 : value > last ? last : value; };
  const int32_t columnFirst = clampTo(fixed16ToInt(uFirst), TW - 1);
  const int32_t columnLast = clampTo(fixed16ToInt(uLast), TW - 1);
  const int32_t rowFirst = clampTo(fixed16ToInt(vFirst), 255);
  const int32_t rowLast = clampTo(fixed16ToInt(vLast), 255);
  const int32_t column = clampTo(columnFirst < columnLast ? columnFirst : columnLast, TW - 16);
  const int32_t row = clampTo(rowFirst < rowLast ? rowFirst : rowLast, 256 - 4);
  return {row * TW + column, row << 16, column << 16};
}

// The texels of one step of up to sixteen pixels (`wanted` names its
// lanes), as the plain filler clamps and reads them. uu and vv hold the
// lanes' 16.16 texel positions less the window's origin: through the
// window, kRows (2 or 4) texel rows of sixteen columns, when every wanted
// lane's texel lies in it, else one texel at a time from the clamped
// positions. The window's test is made lane by lane, so a window that does
// not suit the step (positions that wrap, say) only costs the slower path.
template <int32_t TW, int32_t kRows = 4>
__attribute__((always_inline)) inline __m512i fetchStepAvx512(const uint32_t* texels, __m512i uu,
                                                              __m512i vv, __mmask16 wanted,
                                                              const TexelWindow& window) {
  static_assert(kRows == 2 || kRows == 4);
  // Offsets are unsigned: a lane above or left of the window shows as a
  // huge one, and fails like a lane too far away. A row offset below kRows
  // and a column offset below 16, in 16.16, are together both below
  // kRows * 2^16.
  constexpr int kColumnShift = kRows == 4 ? 2 : 3;
  if (_mm512_mask_test_epi32_mask(wanted, _mm512_or_si512(vv, _mm512_srli_epi32(uu, kColumnShift)),
                                  _mm512_set1_epi32(~((kRows << 16) - 1))) == 0) {
    const uint32_t* rows = texels + window.start;
    // The permutes' index: the column offset, and in bit 4 the row
    // offset's lowest bit (which row of a pair); its next bit picks the
    // pair.
    const __m512i pick = _mm512_ternarylogic_epi32(_mm512_set1_epi32(0x10), _mm512_srli_epi32(vv, 12),
                                                   _mm512_srli_epi32(uu, 16), 0xCA);
    const __m512i upperPair =
        _mm512_permutex2var_epi32(_mm512_loadu_si512(rows), pick, _mm512_loadu_si512(rows + TW));
    if constexpr (kRows == 2) {
      return upperPair;
    } else {
      const __m512i lowerPair =
          _mm512_permutex2var_epi32(_mm512_loadu_si512(rows + 2 * TW), pick, _mm512_loadu_si512(rows + 3 * TW));
      return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(vv, _mm512_set1_epi32(2 << 16)), upperPair, lowerPair);
    }
  }
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  const __m512i zero = _mm512_setzero_si512();
  const __m512i u = _mm512_add_epi32(uu, _mm512_set1_epi32(window.columnOrigin));
  const __m512i v = _mm512_add_epi32(vv, _mm512_set1_epi32(window.rowOrigin));
  const __m512i columns = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(u, 16), zero), _mm512_set1_epi32(TW - 1));
  const __m512i rows = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(v, 16), zero), _mm512_set1_epi32(255));
  const __m512i index = _mm512_add_epi32(_mm512_slli_epi32(rows, kRowShift), columns);
  return _mm512_inserti64x4(_mm512_castsi256_si512(avx2_blocks::fetchByIndex8(texels, _mm512_castsi512_si256(index))),
                            avx2_blocks::fetchByIndex8(texels, _mm512_extracti64x4_epi64(index, 1)), 1);
}

// A run of `count` pixels from `out` on, u and v the first pixel's texel
// position: each step's window placed here. For the pixels of a span past
// its first 32.
template <int32_t TW>
__attribute__((always_inline)) inline void texturedRunAvx512(const uint32_t* texels, uint32_t* out,
                                                             int32_t count, Fixed16 u, Fixed16 v,
                                                             Fixed16 du, Fixed16 dv) {
  const __m512i uLanes = alongLanesAvx512(0, du);
  const __m512i vLanes = alongLanesAvx512(0, dv);
  for (; count > 0; count -= 16, out += 16) {
    const int32_t lanes = count < 16 ? count : 16;
    const TexelWindow window =
        windowOf<TW>(u, v, wrapAdd(u, wrapMul(du, lanes - 1)), wrapAdd(v, wrapMul(dv, lanes - 1)));
    const __mmask16 wanted = _cvtu32_mask16((1u << lanes) - 1u);
    const __m512i uu = _mm512_add_epi32(uLanes, _mm512_set1_epi32(wrapSub(u, window.columnOrigin)));
    const __m512i vv = _mm512_add_epi32(vLanes, _mm512_set1_epi32(wrapSub(v, window.rowOrigin)));
    _mm512_mask_storeu_epi32(out, wanted, fetchStepAvx512<TW>(texels, uu, vv, wanted, window));
    u = wrapAdd(u, wrapMul(du, 16));
    v = wrapAdd(v, wrapMul(dv, 16));
  }
}

// n / w in each of sixteen lanes, through double divisions (why that is
// exact: triangle_fill.h).
__attribute__((always_inline)) inline __m512i divideLanesAvx512(__m512i n, __m512i w) {
  const __m256i low = _mm512_cvttpd_epi32(_mm512_div_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(n)),
                                                        _mm512_cvtepi32_pd(_mm512_castsi512_si256(w))));
  const __m256i high = _mm512_cvttpd_epi32(_mm512_div_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(n, 1)),
                                                         _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(w, 1))));
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The texel column (row) of 16.16 positions, clamped to the texture.
template <int32_t kLast>
__attribute__((always_inline)) inline __m512i clampedTexelAvx512(__m512i position) {
  return _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(position, 16), _mm512_setzero_si512()),
                          _mm512_set1_epi32(kLast));
}

// One step of each of sixteen spans, in lanes: its window's start (as
// windowOf places it; the window's origin follows from it), its mask, and
// its first texel position less the window's origin. Kept small: stores
// of whole vectors are a good part of the set-up's cost.
struct SixteenSteps {
  alignas(64) int32_t windowStarts[16];
  alignas(64) int32_t us[16];
  alignas(64) int32_t vs[16];
  alignas(32) uint16_t masks[16];
};

struct SixteenSpans {
  alignas(64) int32_t offsets[16];
  alignas(64) int32_t counts[16];
  alignas(64) int32_t dus[16];
  alignas(64) int32_t dvs[16];
  SixteenSteps steps[2];
  uint32_t drawn;
  // The windows are two texel rows high, not four; there are no windows
  // (steps[0] holds each span's first texel position).
  bool twoRows;
  bool steep;
};

// The window whose top left texel is texel `start`.
template <int32_t TW>
inline TexelWindow windowAt(int32_t start) {
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  return {start, wrapShiftLeft(start >> kRowShift, 16), wrapShiftLeft(start & (TW - 1), 16)};
}

template <int32_t TW>
__attribute__((always_inline)) inline void setUpStepAvx512(SixteenSteps& step, __m512i u, __m512i v,
                                                           __m512i du, __m512i dv, __m512i lanes,
                                                           __m512i lastWindowRow) {
  constexpr int kRowShift = TW == 512 ? 9 : 8;
  const __m512i one = _mm512_set1_epi32(1);
  // Steps that draw nothing get a window all the same, inside the texture.
  const __m512i last = _mm512_max_epi32(_mm512_sub_epi32(lanes, one), _mm512_setzero_si512());
  const __m512i column = _mm512_min_epi32(
      _mm512_min_epi32(clampedTexelAvx512<TW - 1>(u),
                       clampedTexelAvx512<TW - 1>(_mm512_add_epi32(u, _mm512_mullo_epi32(du, last)))),
      _mm512_set1_epi32(TW - 16));
  const __m512i row = _mm512_min_epi32(
      _mm512_min_epi32(clampedTexelAvx512<255>(v),
                       clampedTexelAvx512<255>(_mm512_add_epi32(v, _mm512_mullo_epi32(dv, last)))),
      lastWindowRow);
  _mm512_store_si512(step.windowStarts, _mm512_add_epi32(_mm512_slli_epi32(row, kRowShift), column));
  _mm512_store_si512(step.us, _mm512_sub_epi32(u, _mm512_slli_epi32(column, 16)));
  _mm512_store_si512(step.vs, _mm512_sub_epi32(v, _mm512_slli_epi32(row, 16)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(step.masks),
                     _mm512_cvtepi32_epi16(_mm512_sub_epi32(_mm512_sllv_epi32(one, lanes), one)));
}

// The rows of a part still to set up: both edges placed at row `next`.
struct PartRowsAvx512 {
  TexturedEdge shortEdge;
  TexturedEdge longEdge;
  int64_t next = 0;
  int64_t top = 0;
  int64_t bottom = -1;
  SixteenSpans batches[2];
  // No rows to draw.
  void makeEmpty() {
    top = 0;
    bottom = -1;
  }
};

// The middle row's span ends: the middle vertex's column and texel
// position, and the long edge's at that row.
struct MiddleRow {
  int32_t shortColumn;
  int32_t longColumn;
  Fixed16 shortU, shortV;
  Fixed16 longU, longV;
};

// The set-ups of the sixteen rows from p.next on (those up to the part's
// last row drawn), in the lanes of a few vectors, then the edges sixteen
// rows on; setUpEightRowsAvx2 in sixteen lanes, and each span's first two
// steps.
// `middle`, when given, takes the place of the edges in the first row.
template <int32_t TW>
__attribute__((always_inline)) inline void setUpSixteenRowsAvx512(PartRowsAvx512& p, SixteenSpans& b,
                                                                  const MiddleRow* middle = nullptr) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i sixteen = _mm512_set1_epi32(16);
  const int64_t r = p.next;
  __m512i s = _mm512_srai_epi32(alongLanesAvx512(p.shortEdge.x, p.shortEdge.dx), 16);
  __m512i l = _mm512_srai_epi32(alongLanesAvx512(p.longEdge.x, p.longEdge.dx), 16);
  __m512i shortU = alongLanesAvx512(p.shortEdge.u, p.shortEdge.du);
  __m512i shortV = alongLanesAvx512(p.shortEdge.v, p.shortEdge.dv);
  __m512i longU = alongLanesAvx512(p.longEdge.u, p.longEdge.du);
  __m512i longV = alongLanesAvx512(p.longEdge.v, p.longEdge.dv);
  if (middle != nullptr) {
    const __mmask16 first = 1;
    s = _mm512_mask_mov_epi32(s, first, _mm512_set1_epi32(middle->shortColumn));
    l = _mm512_mask_mov_epi32(l, first, _mm512_set1_epi32(middle->longColumn));
    shortU = _mm512_mask_mov_epi32(shortU, first, _mm512_set1_epi32(middle->shortU));
    shortV = _mm512_mask_mov_epi32(shortV, first, _mm512_set1_epi32(middle->shortV));
    longU = _mm512_mask_mov_epi32(longU, first, _mm512_set1_epi32(middle->longU));
    longV = _mm512_mask_mov_epi32(longV, first, _mm512_set1_epi32(middle->longV));
  }
  const __mmask16 shortOnLeft = _mm512_cmpgt_epi32_mask(l, s);
  const __m512i left = _mm512_min_epi32(s, l);
  const __m512i width = _mm512_sub_epi32(_mm512_max_epi32(s, l), left);
  const __m512i uLeft = _mm512_mask_blend_epi32(shortOnLeft, longU, shortU);
  const __m512i vLeft = _mm512_mask_blend_epi32(shortOnLeft, longV, shortV);
  const __m512i uRight = _mm512_mask_blend_epi32(shortOnLeft, shortU, longU);
  const __m512i vRight = _mm512_mask_blend_epi32(shortOnLeft, shortV, longV);
  // Empty rows divide by 1 instead of 0; their steps are never used.
  const __m512i divisor = _mm512_max_epi32(width, one);
  const __m512i du = divideLanesAvx512(_mm512_sub_epi32(uRight, uLeft), divisor);
  const __m512i dv = divideLanesAvx512(_mm512_sub_epi32(vRight, vLeft), divisor);
  const __m512i firstColumn = _mm512_max_epi32(left, zero);
  const __m512i lastDrawn = _mm512_min_epi32(_mm512_add_epi32(left, width), _mm512_set1_epi32(kFrameWidth - 1));
  const __m512i skipped = _mm512_sub_epi32(firstColumn, left);
  const __mmask16 nonEmpty = _mm512_cmpneq_epi32_mask(width, zero);
  const __m512i count = _mm512_maskz_add_epi32(nonEmpty, _mm512_sub_epi32(lastDrawn, firstColumn), one);
  const __m512i rowStart =
      _mm512_slli_epi32(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(r)), lanes), 9);
  const __m512i half = _mm512_set1_epi32(kHalfPixel);
  const __m512i u = _mm512_add_epi32(_mm512_add_epi32(uLeft, half), _mm512_mullo_epi32(skipped, du));
  const __m512i v = _mm512_add_epi32(_mm512_add_epi32(vLeft, half), _mm512_mullo_epi32(skipped, dv));
  _mm512_store_si512(b.offsets, _mm512_add_epi32(rowStart, firstColumn));
  _mm512_store_si512(b.counts, count);
  _mm512_store_si512(b.dus, du);
  _mm512_store_si512(b.dvs, dv);
  // The steps' lanes: min(count, 16) and min(max(count - 16, 0), 16).
  const __m512i firstLanes = _mm512_min_epi32(_mm512_max_epi32(count, zero), sixteen);
  const __m512i secondLanes = _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(count, sixteen), zero), sixteen);
  const int64_t rowsHere = std::min<int64_t>(16, p.bottom - r + 1);
  b.drawn = static_cast<uint32_t>(_mm512_cmpgt_epi32_mask(count, zero)) & ((1u << rowsHere) - 1u);
  // Rows whose texel row moves less than 1/15 of a row per pixel: sixteen
  // pixels' texels lie in two texel rows, and a two-row window does.
  const __m512i dvSize = _mm512_abs_epi32(dv);
  b.twoRows = _mm512_mask_cmpgt_epu32_mask(_cvtu32_mask16(b.drawn), dvSize, _mm512_set1_epi32(65536 / 15)) == 0;
  // Rows whose texel row moves a fifth of a row per pixel or more: their
  // steps' texels mostly lie in more rows than a window holds, and they
  // are drawn as the AVX2 filler draws them, one texel at a time.
  b.steep = _mm512_mask_cmple_epu32_mask(_cvtu32_mask16(b.drawn), dvSize, _mm512_set1_epi32(65536 / 5)) == 0;
  p.shortEdge.skip(16);
  p.longEdge.skip(16);
  p.next = r + 16;
  if (b.steep) {
    _mm512_store_si512(b.steps[0].us, u);
    _mm512_store_si512(b.steps[0].vs, v);
    return;
  }
  const __m512i lastWindowRow = _mm512_set1_epi32(b.twoRows ? 256 - 2 : 256 - 4);
  setUpStepAvx512<TW>(b.steps[0], u, v, du, dv, firstLanes, lastWindowRow);
  // The second steps only where a span drawn has them.
  if (_mm512_mask_cmpgt_epi32_mask(_cvtu32_mask16(b.drawn), count, sixteen) != 0) {
    setUpStepAvx512<TW>(b.steps[1], _mm512_add_epi32(u, _mm512_slli_epi32(du, 4)),
                     _mm512_add_epi32(v, _mm512_slli_epi32(dv, 4)), du, dv, secondLanes, lastWindowRow);
  }
}

// beginPartAvx2 with sixteen rows.
// `middle`, when given, takes the place of the edges in row `first`.
template <int32_t TW>
__attribute__((always_inline)) inline void beginPartAvx512(PartRowsAvx512& p, int64_t first, int64_t last,
                                                           TexturedEdge shortEdge, TexturedEdge longEdge,
                                                           const MiddleRow* middle = nullptr) {
  p.top = std::max<int64_t>(first, 0);
  p.bottom = std::min<int64_t>(last, kFrameHeight - 1);
  if (p.top > p.bottom) return;
  shortEdge.skip(p.top - first);
  longEdge.skip(p.top - first);
  p.shortEdge = shortEdge;
  p.longEdge = longEdge;
  p.next = p.top;
  if (middle != nullptr && p.top == first) {
    setUpSixteenRowsAvx512<TW>(p, p.batches[0], middle);
  } else {
    setUpSixteenRowsAvx512<TW>(p, p.batches[0]);
  }
}

// One step of span j of a batch.
template <int32_t TW, int32_t kRows>
__attribute__((always_inline)) inline void drawStepAvx512(const uint32_t* texels, uint32_t* out,
                                                          const SixteenSteps& step, int j, __m512i uLanes,
                                                          __m512i vLanes) {
  const __mmask16 wanted = _cvtu32_mask16(step.masks[j]);
  const __m512i uu = _mm512_add_epi32(uLanes, _mm512_set1_epi32(step.us[j]));
  const __m512i vv = _mm512_add_epi32(vLanes, _mm512_set1_epi32(step.vs[j]));
  _mm512_mask_storeu_epi32(out, wanted,
                           fetchStepAvx512<TW, kRows>(texels, uu, vv, wanted, windowAt<TW>(step.windowStarts[j])));
}

// The spans of a batch, its windows kRows texel rows high.
template <int32_t TW, int32_t kRows>
__attribute__((always_inline)) inline void drawSpansAvx512(const uint32_t* texels, uint32_t* pixels,
                                                           const SixteenSpans& b) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  uint32_t drawn = b.drawn;
  while (drawn != 0) {
    const int j = __builtin_ctz(drawn);
    drawn &= drawn - 1;
    uint32_t* out = pixels + b.offsets[j];
    const __m512i uLanes = _mm512_mullo_epi32(_mm512_set1_epi32(b.dus[j]), lanes);
    const __m512i vLanes = _mm512_mullo_epi32(_mm512_set1_epi32(b.dvs[j]), lanes);
    drawStepAvx512<TW, kRows>(texels, out, b.steps[0], j, uLanes, vLanes);
    const int32_t count = b.counts[j];
    if (count > 16) {
      drawStepAvx512<TW, kRows>(texels, out + 16, b.steps[1], j, uLanes, vLanes);
      if (count > 32) {
        const Fixed16 du = b.dus[j], dv = b.dvs[j];
        const TexelWindow second = windowAt<TW>(b.steps[1].windowStarts[j]);
        texturedRunAvx512<TW>(texels, out + 32, count - 32,
                           wrapAdd(wrapAdd(b.steps[1].us[j], second.columnOrigin), wrapMul(du, 16)),
                           wrapAdd(wrapAdd(b.steps[1].vs[j], second.rowOrigin), wrapMul(dv, 16)), du, dv);
      }
    }
  }
}

template <int32_t TW>
void drawPartAvx512(const uint32_t* texels, uint32_t* pixels, PartRowsAvx512& p) {
  int current = 0;
  for (int64_t r = p.top; r <= p.bottom; r += 16) {
    if (r + 16 <= p.bottom) setUpSixteenRowsAvx512<TW>(p, p.batches[current ^ 1]);
    const SixteenSpans& b = p.batches[current];
    if (b.steep) {
      for (uint32_t drawn = b.drawn; drawn != 0; drawn &= drawn - 1) {
        const int j = __builtin_ctz(drawn);
        avx2::texturedRunAvx2<TW>(texels, pixels + b.offsets[j], b.counts[j], b.steps[0].us[j], b.steps[0].vs[j],
                            b.dus[j], b.dvs[j]);
      }
    } else if (b.twoRows) {
      drawSpansAvx512<TW, 2>(texels, pixels, b);
    } else {
      drawSpansAvx512<TW, 4>(texels, pixels, b);
    }
    current ^= 1;
  }
}

struct TriangleRowsAvx512 {
  PartRowsAvx512 upper;
  // The middle row and the lower part.
  PartRowsAvx512 lower;
  void makeEmpty() {
    upper.makeEmpty();
    lower.makeEmpty();
  }
};

// setUpTriangleAvx2 for the sixteen-lane parts. The middle row is set up
// as the first row of the lower part, which is drawn after the upper part
// as the plain filler draws it: its edges are the lower part's placed one
// row up, with the middle vertex and the long edge placed at the middle
// row taking their place in that row.
template <int32_t TW>
__attribute__((always_inline)) inline void setUpTriangleAvx512(TriangleRowsAvx512& t, const Corner c[3]) {
  const avx2::TriangleLanes l = avx2::triangleLanesAvx2(c);
  t.upper.makeEmpty();
  if (l.upperFirst <= l.upperLast) {
    beginPartAvx512<TW>(t.upper, l.upperFirst, l.upperLast, avx2::edgeAtAvx2(l.p0, l.upperSlopes, l.upperFirst),
                     avx2::edgeAtAvx2(l.p0, l.longSlopes, l.upperFirst));
  }
  TexturedEdge lowerShort = avx2::edgeAtAvx2(l.p1, l.lowerSlopes, l.lowerFirst);
  TexturedEdge lowerLong = avx2::edgeAtAvx2(l.p0, l.longSlopes, l.lowerFirst);
  lowerShort.skip(-1);
  lowerLong.skip(-1);
  const TexturedEdge middleLong = avx2::edgeAtAvx2(l.p0, l.longSlopes, l.middle);
  const MiddleRow middleRow{static_cast<int32_t>(roundHalf(c[1].x)), fixed16ToInt(middleLong.x),
                            truncateToInt32(static_cast<double>(c[1].u) * 65536.0),
                            truncateToInt32(static_cast<double>(c[1].v) * 65536.0), middleLong.u, middleLong.v};
  beginPartAvx512<TW>(t.lower, l.middle, std::max(l.lowerLast, l.middle), lowerShort, lowerLong, &middleRow);
}

template <int32_t TW>
void drawTriangleAvx512(const uint32_t* texels, uint32_t* pixels, TriangleRowsAvx512& t) {
  drawPartAvx512<TW>(texels, pixels, t.upper);
  drawPartAvx512<TW>(texels, pixels, t.lower);
}

// fillTexturedListAvx2 with the sixteen-lane parts.
template <int32_t TW>
void fillTexturedListAvx512(const uint32_t* texels, uint32_t* pixels, const TexturedCorners* triangles,
                            int32_t count) {
  TriangleRowsAvx512 ready[2];
  const auto setUp = [&](TriangleRowsAvx512& t, const TexturedCorners& k)
                         __attribute__((always_inline)) {
    Corner c[3];
    cornersOf(k, c);
    if (!(TW == 512 ? avx2::texturedCornersKeptAvx2(c) : texturedCornersKept(c))) {
      t.makeEmpty();
      return;
    }
    setUpTriangleAvx512<TW>(t, c);
  };
  if (count <= 0) return;
  setUp(ready[0], triangles[0]);
  for (int32_t k = 0; k < count; ++k) {
    if (k + 1 < count) setUp(ready[(k + 1) & 1], triangles[k + 1]);
    drawTriangleAvx512<TW>(texels, pixels, ready[k & 1]);
  }
}

}  // namespace

void fillTexturedTrianglesWideAvx512(const VLM_Surface& texture, VLM_Surface& dst,
                                     const TexturedCorners* triangles, int32_t count) {
  if (!texturedSurfacesUsable<512>(texture, dst)) return;
  // Many pixels at a time only from a texture apart from the frame.
  if (dst.sharesPixelsWith(texture.pixels, texture.pixelCount())) {
    fillTexturedTrianglesWideScalar(texture, dst, triangles, count);
    return;
  }
  fillTexturedListAvx512<512>(texture.pixels, dst.pixels, triangles, count);
}

void divideSpanStepsAvx512(const int32_t* n, const int32_t* w, int32_t* quotients) {
  _mm512_storeu_si512(quotients, divideLanesAvx512(_mm512_loadu_si512(n), _mm512_loadu_si512(w)));
}

VELMOR_LEVEL_END(Avx512)
}  // namespace triangle_fill

#endif
