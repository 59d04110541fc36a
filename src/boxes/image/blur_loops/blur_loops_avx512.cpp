#include <array>

#include "boxes/image/blur_loops/blur_loops.h"
#include "boxes/image/blur_loops/blur_loops_blend.h"
#include "boxes/image/blur_loops/blur_loops_setup.h"
#include "simd/avx512_blocks.h"

#if defined(VELMOR_X86)

namespace blur_loops {
VELMOR_LEVEL_BEGIN(Avx512)

namespace {

// The frame smear on 512-bit vectors: eight rows per vector, as four
// 128-bit lanes each laid out as one SSE2 vector ([A B] pixel pairs), and
// three chains per group of 24 rows. AVX-512 compares give masks, so the
// low halves' carry needs no sign flip.
struct Weight512 {
  __m512i low;
  __m512i high;
};

// A weight's 16-bit halves in the B, G, R lanes of every pixel, 0 in the
// spare-byte lane.
inline __m512i halves512(uint32_t half) {
  const uint64_t h = half & 0xFFFFu;
  return _mm512_set1_epi64(static_cast<int64_t>(h | (h << 16) | (h << 32)));
}

inline Weight512 weight512(uint32_t weight) { return {halves512(weight), halves512(weight >> 16)}; }

// Each weight's span may differ, as in the AVX2 blend. kSkipClamp as there too.
template <Span kSpanA, Span kSpanB, bool kSkipClamp>
inline __m512i blendWide512(__m512i a, const Weight512& wa, __m512i b, const Weight512& wb) {
  const __m512i lowA = _mm512_mullo_epi16(a, wa.low);
  const __m512i lowB = _mm512_mullo_epi16(b, wb.low);
  __m512i highA = _mm512_mulhi_epu16(a, wa.low);
  __m512i highB = _mm512_mulhi_epu16(b, wb.low);
  if constexpr (kSpanA != Span::kNarrow) highA = _mm512_add_epi16(highA, _mm512_mullo_epi16(a, wa.high));
  if constexpr (kSpanB != Span::kNarrow) highB = _mm512_add_epi16(highB, _mm512_mullo_epi16(b, wb.high));
  // The low halves carry exactly when their wrapped sum is below either.
  const __mmask32 carry = _mm512_cmplt_epu16_mask(_mm512_add_epi16(lowA, lowB), lowA);
  __m512i sum = _mm512_add_epi16(highA, highB);
  sum = _mm512_mask_sub_epi16(sum, carry, sum, _mm512_set1_epi16(-1));
  if constexpr (kSpanA == Span::kFull || kSpanB == Span::kFull) return _mm512_min_epu16(sum, _mm512_set1_epi16(255));
  if constexpr (kSkipClamp) return sum;
  return _mm512_min_epi16(sum, _mm512_set1_epi16(255));
}

// Rows 2 KiB apart fall into two sets of the 12-way level-1 cache: 24 rows
// in flight fill them exactly, 32 evicted each other (1.7 times slower).
constexpr int32_t kRowOctets = 3;

template <Span kSpan, bool kBounded, int32_t kWidth>
__attribute__((always_inline)) inline __m512i smearFourOfEightRows(uint32_t* row, __m512i left,
                                                                   const Weight512& wl,
                                                                   const Weight512& wc) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i even = avx512_blocks::loadFour(row, row + 2 * kWidth, row + 4 * kWidth, row + 6 * kWidth);
  const __m512i odd = avx512_blocks::loadFour(row + kWidth, row + 3 * kWidth, row + 5 * kWidth, row + 7 * kWidth);
  const __m512i front = _mm512_unpacklo_epi32(even, odd);
  const __m512i back = _mm512_unpackhi_epi32(even, odd);
  const __m512i r0 = blendWide512<kSpan, kSpan, kBounded>(left, wl, _mm512_unpacklo_epi8(front, zero), wc);
  const __m512i r1 = blendWide512<kSpan, kSpan, kBounded>(r0, wl, _mm512_unpackhi_epi8(front, zero), wc);
  const __m512i r2 = blendWide512<kSpan, kSpan, kBounded>(r1, wl, _mm512_unpacklo_epi8(back, zero), wc);
  const __m512i r3 = blendWide512<kSpan, kSpan, kBounded>(r2, wl, _mm512_unpackhi_epi8(back, zero), wc);
  const __m512i p01 = _mm512_shuffle_epi32(_mm512_packus_epi16(r0, r1), _MM_PERM_DBCA);
  const __m512i p23 = _mm512_shuffle_epi32(_mm512_packus_epi16(r2, r3), _MM_PERM_DBCA);
  avx512_blocks::storeFour(row, row + 2 * kWidth, row + 4 * kWidth, row + 6 * kWidth, _mm512_unpacklo_epi64(p01, p23));
  avx512_blocks::storeFour(row + kWidth, row + 3 * kWidth, row + 5 * kWidth, row + 7 * kWidth,
                           _mm512_unpackhi_epi64(p01, p23));
  return r3;
}

template <Span kSpan, bool kBounded, int32_t kWidth>
int32_t smearFrameRowGroups(uint32_t* pixels, int32_t height, uint32_t weightLeft,
                            uint32_t weightCurrent) {
  static_assert(kWidth % 4 == 0);
  const Weight512 wl = weight512(weightLeft);
  const Weight512 wc = weight512(weightCurrent);
  int32_t y = 0;
  for (; y + 8 * kRowOctets <= height; y += 8 * kRowOctets) {
    uint32_t* const group = pixels + static_cast<int64_t>(y) * kWidth;
    for (int32_t i = 0; i < 8 * kRowOctets; ++i) group[i * kWidth] = 0;
    __m512i left[kRowOctets];
    for (int32_t i = 0; i < kRowOctets; ++i) left[i] = _mm512_setzero_si512();
    for (uint32_t* column = group; column < group + kWidth; column += 4) {
#pragma GCC unroll 3
      for (int32_t i = 0; i < kRowOctets; ++i) {
        left[i] = smearFourOfEightRows<kSpan, kBounded, kWidth>(column + 8 * i * kWidth, left[i], wl, wc);
      }
    }
  }
  return y;
}
// The 16-bit halves (from bit `shift`) of the weights of columns first + 4k
// and first + 4k + 1 for k = 0 .. 3, in the lane order of the unpacked
// pixels: B, G, R, 0 per pixel.
inline __m512i columnHalves512(const uint32_t* weights, int32_t first, int32_t shift) {
  alignas(64) int16_t lanes[32];
  for (int32_t k = 0; k < 4; ++k) {
    for (int32_t p = 0; p < 2; ++p) {
      const auto half = static_cast<int16_t>(static_cast<uint16_t>(weights[first + 4 * k + p] >> shift));
      int16_t* lane = lanes + 8 * k + 4 * p;
      lane[0] = lane[1] = lane[2] = half;
      lane[3] = 0;
    }
  }
  return _mm512_load_si512(lanes);
}

inline Weight512 columnWeights512(const uint32_t* weights, int32_t first) {
  return {columnHalves512(weights, first, 0), columnHalves512(weights, first, 16)};
}

// Sixteen columns per step: the two vectors of a step hold, per 128-bit
// lane k, columns 4k and 4k + 1, then 4k + 2 and 4k + 3.
template <Span kSpanOwn, Span kSpanUp>
void smearColumnsFor(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                     const uint32_t* weightUp) {
  std::array<Weight512, kMaxVectorColumns / 16> ownFront;
  std::array<Weight512, kMaxVectorColumns / 16> ownBack;
  std::array<Weight512, kMaxVectorColumns / 16> upFront;
  std::array<Weight512, kMaxVectorColumns / 16> upBack;
  const int32_t vectorEnd = width & ~15;
  for (int32_t x = 0; x < vectorEnd; x += 16) {
    ownFront[x / 16] = columnWeights512(weightOwn, x);
    ownBack[x / 16] = columnWeights512(weightOwn, x + 2);
    upFront[x / 16] = columnWeights512(weightUp, x);
    upBack[x / 16] = columnWeights512(weightUp, x + 2);
  }
  const __m512i zero = _mm512_setzero_si512();
  for (int32_t y = 1; y < height; ++y) {
    const uint32_t* above = pixels + static_cast<int64_t>(y - 1) * width;
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < vectorEnd; x += 16) {
      const __m512i a = _mm512_loadu_si512(row + x);
      const __m512i b = _mm512_loadu_si512(above + x);
      const __m512i front = blendWide512<kSpanOwn, kSpanUp, true>(_mm512_unpacklo_epi8(a, zero), ownFront[x / 16],
                                                          _mm512_unpacklo_epi8(b, zero), upFront[x / 16]);
      const __m512i back = blendWide512<kSpanOwn, kSpanUp, true>(_mm512_unpackhi_epi8(a, zero), ownBack[x / 16],
                                                         _mm512_unpackhi_epi8(b, zero), upBack[x / 16]);
      _mm512_storeu_si512(row + x, _mm512_packus_epi16(front, back));
    }
    for (int32_t x = vectorEnd; x < width; ++x) row[x] = blurBlend(row[x], weightOwn[x], above[x], weightUp[x]);
  }
}

}  // namespace

void smearRowsAvx512(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  if (width <= 0) return;
  int32_t y = 0;
  if (width == kFrameWidth) {
    const Span span = widerSpan(spanOf(weightLeft), spanOf(weightCurrent));
    if (span == Span::kNarrow && uint64_t{weightLeft} + weightCurrent <= 65536u) {
      y = smearFrameRowGroups<Span::kNarrow, true, kFrameWidth>(pixels, height, weightLeft, weightCurrent);
    } else {
      withSpan(span, [&](auto kSpan) {
        y = smearFrameRowGroups<decltype(kSpan)::value, false, kFrameWidth>(pixels, height, weightLeft,
                                                                            weightCurrent);
      });
    }
  }
  // Whatever rows the 512-bit loop left (fewer than one of its groups).
  avx2::smearRowsAvx2(pixels + static_cast<int64_t>(y) * width, width, height - y, weightLeft, weightCurrent);
}

void smearColumnsAvx512(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                        const uint32_t* weightUp) {
  smearColumnsBySpans(pixels, width, height, weightOwn, weightUp, [&](auto kSpanOwn, auto kSpanUp) {
    smearColumnsFor<decltype(kSpanOwn)::value, decltype(kSpanUp)::value>(pixels, width, height, weightOwn, weightUp);
  });
}

VELMOR_LEVEL_END(Avx512)
}  // namespace blur_loops

#endif
