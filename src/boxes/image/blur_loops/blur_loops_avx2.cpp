#include <array>

#include "boxes/image/blur_loops/blur_loops.h"
#include "boxes/image/blur_loops/blur_loops_blend.h"
#include "boxes/image/blur_loops/blur_loops_setup.h"

#if defined(VELMOR_X86)

namespace blur_loops {
VELMOR_LEVEL_BEGIN(Avx2)

namespace {

__m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The blend of the SSE2 tier on 256-bit vectors, four pixels per vector. Every step
// works within the two 128-bit halves, so each half is laid out exactly as
// one vector of the SSE2 loops.

struct WideWeight {
  __m256i low;
  __m256i high;
};

inline __m256i wideHalves(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  const auto a = static_cast<int16_t>(static_cast<uint16_t>(p0));
  const auto b = static_cast<int16_t>(static_cast<uint16_t>(p1));
  const auto c = static_cast<int16_t>(static_cast<uint16_t>(p2));
  const auto d = static_cast<int16_t>(static_cast<uint16_t>(p3));
  return _mm256_setr_epi16(a, a, a, 0, b, b, b, 0, c, c, c, 0, d, d, d, 0);
}

// The weights of four pixels, in lane order.
inline WideWeight wideWeight(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  return {wideHalves(p0, p1, p2, p3), wideHalves(p0 >> 16, p1 >> 16, p2 >> 16, p3 >> 16)};
}

// kSkipClamp: no clamp to 255 for 16-bit and moderate weights, where the
// result either goes straight into a saturating pack to bytes (which clamps
// any positive 16-bit sum by itself) or cannot pass 255 anyway.
// Each weight's span may differ (the brightening pass has 16-bit weights
// for the pixel's own value and wider ones for the pixel above): only a
// weight with a high half needs its multiply.
template <Span kSpanA, Span kSpanB, bool kSkipClamp>
inline __m256i blendWide(__m256i a, const WideWeight& wa, __m256i b, const WideWeight& wb) {
  constexpr Span kSpan = static_cast<int>(kSpanA) > static_cast<int>(kSpanB) ? kSpanA : kSpanB;
  const __m256i lowA = _mm256_mullo_epi16(a, wa.low);
  const __m256i lowB = _mm256_mullo_epi16(b, wb.low);
  __m256i highA = _mm256_mulhi_epu16(a, wa.low);
  __m256i highB = _mm256_mulhi_epu16(b, wb.low);
  if constexpr (kSpanA != Span::kNarrow) highA = _mm256_add_epi16(highA, _mm256_mullo_epi16(a, wa.high));
  if constexpr (kSpanB != Span::kNarrow) highB = _mm256_add_epi16(highB, _mm256_mullo_epi16(b, wb.high));
  if constexpr (kSpan == Span::kFull) {
    const __m256i low = _mm256_add_epi16(lowA, lowB);
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_adds_epu16(lowA, lowB), low);
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(highA, highB), _mm256_add_epi16(noCarry, _mm256_set1_epi16(1)));
    return _mm256_sub_epi16(sum, _mm256_subs_epu16(sum, _mm256_set1_epi16(255)));
  } else {
    const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(lowA, _mm256_set1_epi16(INT16_MIN)),
                                             _mm256_xor_si256(lowB, _mm256_set1_epi16(INT16_MAX)));
    const __m256i sum = _mm256_sub_epi16(_mm256_add_epi16(highA, highB), carry);
    if constexpr (kSkipClamp) return sum;
    return _mm256_min_epi16(sum, _mm256_set1_epi16(255));
  }
}

// Four rows per vector, [A B | C D] pixel pairs, four vectors in flight:
// sixteen independent chains hide the latency of each blend.
constexpr int32_t kRowQuads = 4;

inline __m256i loadTwo(const uint32_t* low, const uint32_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load(low)), load(high), 1);
}

inline void storeTwo(uint32_t* low, uint32_t* high, __m256i v) {
  store(low, _mm256_castsi256_si128(v));
  store(high, _mm256_extracti128_si256(v, 1));
}

// Four pixels of four rows (a, b, c, d point at each row's first one),
// each smeared on from the pixel before it; `left` holds the four pixels
// before them, and the fourth pixels come back as the next `left`.
template <Span kSpan, bool kBounded>
__attribute__((always_inline)) inline __m256i smearFourOfFourRows(uint32_t* a, uint32_t* b, uint32_t* c,
                                                                  uint32_t* d, __m256i left,
                                                                  const WideWeight& wl,
                                                                  const WideWeight& wc) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ac = loadTwo(a, c);
  const __m256i bd = loadTwo(b, d);
  const __m256i front = _mm256_unpacklo_epi32(ac, bd);
  const __m256i back = _mm256_unpackhi_epi32(ac, bd);
  const __m256i r0 = blendWide<kSpan, kSpan, kBounded>(left, wl, _mm256_unpacklo_epi8(front, zero), wc);
  const __m256i r1 = blendWide<kSpan, kSpan, kBounded>(r0, wl, _mm256_unpackhi_epi8(front, zero), wc);
  const __m256i r2 = blendWide<kSpan, kSpan, kBounded>(r1, wl, _mm256_unpacklo_epi8(back, zero), wc);
  const __m256i r3 = blendWide<kSpan, kSpan, kBounded>(r2, wl, _mm256_unpackhi_epi8(back, zero), wc);
  const __m256i p01 = _mm256_shuffle_epi32(_mm256_packus_epi16(r0, r1), _MM_SHUFFLE(3, 1, 2, 0));
  const __m256i p23 = _mm256_shuffle_epi32(_mm256_packus_epi16(r2, r3), _MM_SHUFFLE(3, 1, 2, 0));
  storeTwo(a, c, _mm256_unpacklo_epi64(p01, p23));
  storeTwo(b, d, _mm256_unpackhi_epi64(p01, p23));
  return r3;
}

// kBounded: the weights sum to at most 65536, so no blend passes 255. The
// row group loops stay out of line, as they were measured.
template <Span kSpan, bool kBounded>
[[gnu::noinline]] int32_t smearRowGroups(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft,
                                         uint32_t weightCurrent) {
  const WideWeight wl = wideWeight(weightLeft, weightLeft, weightLeft, weightLeft);
  const WideWeight wc = wideWeight(weightCurrent, weightCurrent, weightCurrent, weightCurrent);
  const __m256i zero = _mm256_setzero_si256();
  const int32_t vectorEnd = width & ~3;
  int32_t y = 0;
  for (; y + 4 * kRowQuads <= height; y += 4 * kRowQuads) {
    uint32_t* rows[4 * kRowQuads];
    __m256i left[kRowQuads];
    for (int32_t i = 0; i < 4 * kRowQuads; ++i) {
      rows[i] = pixels + static_cast<int64_t>(y + i) * width;
      rows[i][0] = 0;
    }
    for (int32_t i = 0; i < kRowQuads; ++i) left[i] = zero;
    for (int32_t x = 0; x < vectorEnd; x += 4) {
      for (int32_t i = 0; i < kRowQuads; ++i) {
        uint32_t* const* quad = rows + 4 * i;
        left[i] = smearFourOfFourRows<kSpan, kBounded>(quad[0] + x, quad[1] + x, quad[2] + x, quad[3] + x, left[i],
                                                       wl, wc);
      }
    }
    for (int32_t i = 0; i < 4 * kRowQuads; ++i) {
      uint32_t left1 = vectorEnd > 0 ? rows[i][vectorEnd - 1] : 0;
      for (int32_t x = vectorEnd > 0 ? vectorEnd : 1; x < width; ++x) {
        left1 = blurBlend(left1, weightLeft, rows[i][x], weightCurrent);
        rows[i][x] = left1;
      }
    }
  }
  return y;
}

// The same smear for rows of exactly kWidth pixels (the frame's 512): every
// row of the group then lies at a constant distance from the group's first
// pixel, so one pointer addresses all sixteen rows, and the four chains are
// written out so that each stays in a register from column to column (with
// a loop over the chains, the compiler kept them in memory, which put a
// store and a reload on every chain step).
template <Span kSpan, bool kBounded, int32_t kWidth>
[[gnu::noinline]] int32_t smearFrameRowGroups(uint32_t* pixels, int32_t height, uint32_t weightLeft,
                                              uint32_t weightCurrent) {
  static_assert(kWidth % 4 == 0);
  const WideWeight wl = wideWeight(weightLeft, weightLeft, weightLeft, weightLeft);
  const WideWeight wc = wideWeight(weightCurrent, weightCurrent, weightCurrent, weightCurrent);
  const __m256i zero = _mm256_setzero_si256();
  int32_t y = 0;
  for (; y + 4 * kRowQuads <= height; y += 4 * kRowQuads) {
    uint32_t* const group = pixels + static_cast<int64_t>(y) * kWidth;
    for (int32_t i = 0; i < 4 * kRowQuads; ++i) group[i * kWidth] = 0;
    __m256i left[kRowQuads];
    for (int32_t i = 0; i < kRowQuads; ++i) left[i] = zero;
    for (uint32_t* column = group; column < group + kWidth; column += 4) {
#pragma GCC unroll 4
      for (int32_t i = 0; i < kRowQuads; ++i) {
        uint32_t* const row = column + 4 * i * kWidth;
        left[i] = smearFourOfFourRows<kSpan, kBounded>(row, row + kWidth, row + 2 * kWidth, row + 3 * kWidth, left[i],
                                                       wl, wc);
      }
    }
  }
  return y;
}

// Eight columns per step: the two vectors of a step hold columns
// x, x+1, x+4, x+5 and x+2, x+3, x+6, x+7 (the unpack works per half).
template <Span kSpanOwn, Span kSpanUp>
void smearColumnsFor(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                     const uint32_t* weightUp) {
  std::array<WideWeight, kMaxVectorColumns / 8> ownFront;
  std::array<WideWeight, kMaxVectorColumns / 8> ownBack;
  std::array<WideWeight, kMaxVectorColumns / 8> upFront;
  std::array<WideWeight, kMaxVectorColumns / 8> upBack;
  const int32_t vectorEnd = width & ~7;
  for (int32_t x = 0; x < vectorEnd; x += 8) {
    const uint32_t* o = weightOwn + x;
    const uint32_t* u = weightUp + x;
    ownFront[x / 8] = wideWeight(o[0], o[1], o[4], o[5]);
    ownBack[x / 8] = wideWeight(o[2], o[3], o[6], o[7]);
    upFront[x / 8] = wideWeight(u[0], u[1], u[4], u[5]);
    upBack[x / 8] = wideWeight(u[2], u[3], u[6], u[7]);
  }
  const __m256i zero = _mm256_setzero_si256();
  for (int32_t y = 1; y < height; ++y) {
    const uint32_t* above = pixels + static_cast<int64_t>(y - 1) * width;
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < vectorEnd; x += 8) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + x));
      const __m256i front = blendWide<kSpanOwn, kSpanUp, true>(_mm256_unpacklo_epi8(a, zero), ownFront[x / 8],
                                                   _mm256_unpacklo_epi8(b, zero), upFront[x / 8]);
      const __m256i back = blendWide<kSpanOwn, kSpanUp, true>(_mm256_unpackhi_epi8(a, zero), ownBack[x / 8],
                                                  _mm256_unpackhi_epi8(b, zero), upBack[x / 8]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_packus_epi16(front, back));
    }
    for (int32_t x = vectorEnd; x < width; ++x) row[x] = blurBlend(row[x], weightOwn[x], above[x], weightUp[x]);
  }
}

}  // namespace

void smearRowsAvx2(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  if (width <= 0) return;
  const Span span = widerSpan(spanOf(weightLeft), spanOf(weightCurrent));
  const bool bounded = span == Span::kNarrow && uint64_t{weightLeft} + weightCurrent <= 65536u;
  int32_t y = 0;
  if (bounded && width == kFrameWidth) {
    y = smearFrameRowGroups<Span::kNarrow, true, kFrameWidth>(pixels, height, weightLeft, weightCurrent);
  } else if (bounded) {
    y = smearRowGroups<Span::kNarrow, true>(pixels, width, height, weightLeft, weightCurrent);
  } else if (width == kFrameWidth) {
    withSpan(span, [&](auto kSpan) {
      y = smearFrameRowGroups<decltype(kSpan)::value, false, kFrameWidth>(pixels, height, weightLeft, weightCurrent);
    });
  } else {
    withSpan(span, [&](auto kSpan) {
      y = smearRowGroups<decltype(kSpan)::value, false>(pixels, width, height, weightLeft, weightCurrent);
    });
  }
  sse2::smearRowsSse2(pixels + static_cast<int64_t>(y) * width, width, height - y, weightLeft, weightCurrent);
}

void smearColumnsAvx2(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                      const uint32_t* weightUp) {
  smearColumnsBySpans(pixels, width, height, weightOwn, weightUp, [&](auto kSpanOwn, auto kSpanUp) {
    smearColumnsFor<decltype(kSpanOwn)::value, decltype(kSpanUp)::value>(pixels, width, height, weightOwn, weightUp);
  });
}

VELMOR_LEVEL_END(Avx2)
}  // namespace blur_loops

#endif
