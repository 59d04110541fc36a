#include "boxes/image/blur_loops.h"

#include <array>
#include <type_traits>

#include "boxes/image/blur_blend.h"

#include "simd/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "simd/avx2_blocks.h"
#include "simd/avx512_blocks.h"
#define VELMOR_BLUR_AVX2 1
#endif

namespace blur_loops {

namespace {

#if defined(__SSE2__)
// Channels are widened to 16-bit lanes, two pixels per vector (B, G, R and
// the spare byte). A 32-bit weight w = hi * 65536 + lo is held as two
// vectors of 16-bit halves, with 0 in the spare-byte lane so that lane always
// comes out 0. For a channel v (0..255) the 32-bit wrapped product is
//   v * w = (mulhi(v, lo) + mullo(v, hi)) * 65536 + mullo(v, lo)   (mod 2^32)
// so the sum of two products shifted right by 16 is the sum of the high
// halves plus the carry out of the low halves.
struct Weight {
  __m128i low;
  __m128i high;
};

__m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

__m128i halves(uint32_t first, uint32_t second) {
  const auto a = static_cast<int16_t>(static_cast<uint16_t>(first));
  const auto b = static_cast<int16_t>(static_cast<uint16_t>(second));
  return _mm_set_epi16(0, b, b, b, 0, a, a, a);
}

Weight weightPair(uint32_t first, uint32_t second) { return {halves(first, second), halves(first >> 16, second >> 16)}; }

// How much of a 32-bit weight the products need.
enum class Span {
  kNarrow,    // every weight below 65536: no high halves
  kModerate,  // every weight below 2^22: no 32-bit wrap, sums stay below 32768
  kFull,      // anything, with 32-bit wrap-around and the unsigned clamp
};

template <Span kSpan>
__m128i blend(__m128i a, const Weight& wa, __m128i b, const Weight& wb) {
  const __m128i lowA = _mm_mullo_epi16(a, wa.low);
  const __m128i lowB = _mm_mullo_epi16(b, wb.low);
  __m128i highA = _mm_mulhi_epu16(a, wa.low);
  __m128i highB = _mm_mulhi_epu16(b, wb.low);
  if constexpr (kSpan != Span::kNarrow) {
    highA = _mm_add_epi16(highA, _mm_mullo_epi16(a, wa.high));
    highB = _mm_add_epi16(highB, _mm_mullo_epi16(b, wb.high));
  }
  if constexpr (kSpan == Span::kFull) {
    const __m128i low = _mm_add_epi16(lowA, lowB);
    // All ones when the low halves did not carry, 0 when they did.
    const __m128i noCarry = _mm_cmpeq_epi16(_mm_adds_epu16(lowA, lowB), low);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(highA, highB), _mm_add_epi16(noCarry, _mm_set1_epi16(1)));
    // min(sum, 255) on unsigned lanes.
    return _mm_sub_epi16(sum, _mm_subs_epu16(sum, _mm_set1_epi16(255)));
  } else {
    // The low halves carry when lowA > 65535 - lowB (unsigned), compared
    // as signed after flipping the top bits. Each high half is below
    // 16320, so the sum stays a positive 16-bit number.
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(lowA, _mm_set1_epi16(INT16_MIN)),
                                          _mm_xor_si128(lowB, _mm_set1_epi16(INT16_MAX)));
    const __m128i sum = _mm_sub_epi16(_mm_add_epi16(highA, highB), carry);
    return _mm_min_epi16(sum, _mm_set1_epi16(255));
  }
}

Span spanOf(uint32_t weight) {
  if (weight <= 0xFFFFu) return Span::kNarrow;
  if (weight < (1u << 22)) return Span::kModerate;
  return Span::kFull;
}

Span widerSpan(Span a, Span b) { return static_cast<int>(a) > static_cast<int>(b) ? a : b; }

// Calls body with the span as a compile-time constant.
template <class Body>
void withSpan(Span span, Body body) {
  switch (span) {
    case Span::kNarrow:
      body(std::integral_constant<Span, Span::kNarrow>{});
      break;
    case Span::kModerate:
      body(std::integral_constant<Span, Span::kModerate>{});
      break;
    case Span::kFull:
      body(std::integral_constant<Span, Span::kFull>{});
      break;
  }
}

// Two rows side by side in one vector per step: [row A pixel, row B pixel].
constexpr int32_t kRowPairs = 4;

template <Span kSpan>
int32_t smearRowsFast(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  const Weight wl = weightPair(weightLeft, weightLeft);
  const Weight wc = weightPair(weightCurrent, weightCurrent);
  const __m128i zero = _mm_setzero_si128();
  const int32_t vectorEnd = width & ~3;
  int32_t y = 0;
  for (; y + 2 * kRowPairs <= height; y += 2 * kRowPairs) {
    uint32_t* rows[2 * kRowPairs];
    __m128i left[kRowPairs];
    for (int32_t i = 0; i < 2 * kRowPairs; ++i) {
      rows[i] = pixels + static_cast<int64_t>(y + i) * width;
      rows[i][0] = 0;
    }
    for (int32_t i = 0; i < kRowPairs; ++i) left[i] = zero;
    // Pixel 0 (now black) blends to black, so the chain may start there.
    for (int32_t x = 0; x < vectorEnd; x += 4) {
      for (int32_t i = 0; i < kRowPairs; ++i) {
        const __m128i a = load(rows[2 * i] + x);
        const __m128i b = load(rows[2 * i + 1] + x);
        const __m128i front = _mm_unpacklo_epi32(a, b);
        const __m128i back = _mm_unpackhi_epi32(a, b);
        const __m128i r0 = blend<kSpan>(left[i], wl, _mm_unpacklo_epi8(front, zero), wc);
        const __m128i r1 = blend<kSpan>(r0, wl, _mm_unpackhi_epi8(front, zero), wc);
        const __m128i r2 = blend<kSpan>(r1, wl, _mm_unpacklo_epi8(back, zero), wc);
        const __m128i r3 = blend<kSpan>(r2, wl, _mm_unpackhi_epi8(back, zero), wc);
        left[i] = r3;
        // [A0 B0 A1 B1], [A2 B2 A3 B3] -> [A0 A1 B0 B1], [A2 A3 B2 B3].
        const __m128i p01 = _mm_shuffle_epi32(_mm_packus_epi16(r0, r1), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i p23 = _mm_shuffle_epi32(_mm_packus_epi16(r2, r3), _MM_SHUFFLE(3, 1, 2, 0));
        store(rows[2 * i] + x, _mm_unpacklo_epi64(p01, p23));
        store(rows[2 * i + 1] + x, _mm_unpackhi_epi64(p01, p23));
      }
    }
    // The last few columns continue each chain from its stored pixel.
    for (int32_t i = 0; i < 2 * kRowPairs; ++i) {
      uint32_t left1 = vectorEnd > 0 ? rows[i][vectorEnd - 1] : 0;
      for (int32_t x = vectorEnd > 0 ? vectorEnd : 1; x < width; ++x) {
        left1 = blurBlend(left1, weightLeft, rows[i][x], weightCurrent);
        rows[i][x] = left1;
      }
    }
  }
  return y;
}

// Per-column weights for up to this many columns live on the stack.
constexpr int32_t kMaxFastWidth = 512;
// The blur boxes' grid width, which gets a loop of its own.
constexpr int32_t kFrameWidth = 512;

template <Span kSpan>
void smearColumnsFast(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                      const uint32_t* weightUp) {
  std::array<Weight, kMaxFastWidth / 2> own;
  std::array<Weight, kMaxFastWidth / 2> up;
  const int32_t vectorEnd = width & ~3;
  for (int32_t x = 0; x < vectorEnd; x += 2) {
    own[x / 2] = weightPair(weightOwn[x], weightOwn[x + 1]);
    up[x / 2] = weightPair(weightUp[x], weightUp[x + 1]);
  }
  const __m128i zero = _mm_setzero_si128();
  for (int32_t y = 1; y < height; ++y) {
    const uint32_t* above = pixels + static_cast<int64_t>(y - 1) * width;
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < vectorEnd; x += 4) {
      const __m128i a = load(row + x);
      const __m128i b = load(above + x);
      const __m128i front = blend<kSpan>(_mm_unpacklo_epi8(a, zero), own[x / 2], _mm_unpacklo_epi8(b, zero), up[x / 2]);
      const __m128i back =
          blend<kSpan>(_mm_unpackhi_epi8(a, zero), own[x / 2 + 1], _mm_unpackhi_epi8(b, zero), up[x / 2 + 1]);
      store(row + x, _mm_packus_epi16(front, back));
    }
    for (int32_t x = vectorEnd; x < width; ++x) row[x] = blurBlend(row[x], weightOwn[x], above[x], weightUp[x]);
  }
}
#endif

#if defined(VELMOR_BLUR_AVX2)
// The same blend on 256-bit vectors, four pixels per vector. Every step
// works within the two 128-bit halves, so each half is laid out exactly as
// one vector of the SSE2 loops above.

struct WideWeight {
  __m256i low;
  __m256i high;
};

VELMOR_AVX2 inline __m256i wideHalves(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  const auto a = static_cast<int16_t>(static_cast<uint16_t>(p0));
  const auto b = static_cast<int16_t>(static_cast<uint16_t>(p1));
  const auto c = static_cast<int16_t>(static_cast<uint16_t>(p2));
  const auto d = static_cast<int16_t>(static_cast<uint16_t>(p3));
  return _mm256_setr_epi16(a, a, a, 0, b, b, b, 0, c, c, c, 0, d, d, d, 0);
}

// The weights of four pixels, in lane order.
VELMOR_AVX2 inline WideWeight wideWeight(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  return {wideHalves(p0, p1, p2, p3), wideHalves(p0 >> 16, p1 >> 16, p2 >> 16, p3 >> 16)};
}

// kSkipClamp: no clamp to 255 for 16-bit and moderate weights, where the
// result either goes straight into a saturating pack to bytes (which clamps
// any positive 16-bit sum by itself) or cannot pass 255 anyway.
// Each weight's span may differ (the brightening pass has 16-bit weights
// for the pixel's own value and wider ones for the pixel above): only a
// weight with a high half needs its multiply.
template <Span kSpanA, Span kSpanB, bool kSkipClamp>
VELMOR_AVX2 inline __m256i blendWide(__m256i a, const WideWeight& wa, __m256i b, const WideWeight& wb) {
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

VELMOR_AVX2 inline __m256i loadTwo(const uint32_t* low, const uint32_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load(low)), load(high), 1);
}

VELMOR_AVX2 inline void storeTwo(uint32_t* low, uint32_t* high, __m256i v) {
  store(low, _mm256_castsi256_si128(v));
  store(high, _mm256_extracti128_si256(v, 1));
}

// Four pixels of four rows (a, b, c, d point at each row's first one),
// each smeared on from the pixel before it; `left` holds the four pixels
// before them, and the fourth pixels come back as the next `left`.
template <Span kSpan, bool kBounded>
VELMOR_AVX2 __attribute__((always_inline)) inline __m256i smearFourOfFourRows(uint32_t* a, uint32_t* b, uint32_t* c,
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

// kBounded: the weights sum to at most 65536, so no blend passes 255.
template <Span kSpan, bool kBounded>
VELMOR_AVX2 int32_t smearRowsAvx2(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft,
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
VELMOR_AVX2 int32_t smearFixedRowsAvx2(uint32_t* pixels, int32_t height, uint32_t weightLeft,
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

VELMOR_AVX512_CODE_BEGIN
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
VELMOR_AVX512 inline __m512i halves512(uint32_t half) {
  const uint64_t h = half & 0xFFFFu;
  return _mm512_set1_epi64(static_cast<int64_t>(h | (h << 16) | (h << 32)));
}

VELMOR_AVX512 inline Weight512 weight512(uint32_t weight) { return {halves512(weight), halves512(weight >> 16)}; }

// Each weight's span may differ, as in blendWide. kSkipClamp as there too.
template <Span kSpanA, Span kSpanB, bool kSkipClamp>
VELMOR_AVX512 inline __m512i blendWide512(__m512i a, const Weight512& wa, __m512i b, const Weight512& wb) {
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
VELMOR_AVX512 __attribute__((always_inline)) inline __m512i smearFourOfEightRows(uint32_t* row, __m512i left,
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
VELMOR_AVX512 int32_t smearFixedRowsAvx512(uint32_t* pixels, int32_t height, uint32_t weightLeft,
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
VELMOR_AVX512 inline __m512i columnHalves512(const uint32_t* weights, int32_t first, int32_t shift) {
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

VELMOR_AVX512 inline Weight512 columnWeights512(const uint32_t* weights, int32_t first) {
  return {columnHalves512(weights, first, 0), columnHalves512(weights, first, 16)};
}

// Sixteen columns per step: the two vectors of a step hold, per 128-bit
// lane k, columns 4k and 4k + 1, then 4k + 2 and 4k + 3.
template <Span kSpanOwn, Span kSpanUp>
VELMOR_AVX512 void smearColumnsAvx512(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                                      const uint32_t* weightUp) {
  std::array<Weight512, kMaxFastWidth / 16> ownFront;
  std::array<Weight512, kMaxFastWidth / 16> ownBack;
  std::array<Weight512, kMaxFastWidth / 16> upFront;
  std::array<Weight512, kMaxFastWidth / 16> upBack;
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
VELMOR_AVX512_CODE_END

// Eight columns per step: the two vectors of a step hold columns
// x, x+1, x+4, x+5 and x+2, x+3, x+6, x+7 (the unpack works per half).
template <Span kSpanOwn, Span kSpanUp>
VELMOR_AVX2 void smearColumnsAvx2(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                                  const uint32_t* weightUp) {
  std::array<WideWeight, kMaxFastWidth / 8> ownFront;
  std::array<WideWeight, kMaxFastWidth / 8> ownBack;
  std::array<WideWeight, kMaxFastWidth / 8> upFront;
  std::array<WideWeight, kMaxFastWidth / 8> upBack;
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
#endif

}  // namespace

void smearRowsPlain(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  if (width <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    row[0] = 0;
    uint32_t left = 0;
    for (int32_t x = 1; x < width; ++x) {
      left = blurBlend(left, weightLeft, row[x], weightCurrent);
      row[x] = left;
    }
  }
}

void smearRows(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  if (width <= 0) return;
  int32_t y = 0;
#if defined(__SSE2__)
  const Span span = widerSpan(spanOf(weightLeft), spanOf(weightCurrent));
  // Rows in groups of 32 with AVX-512 (frame width only), then of sixteen
  // with AVX2, then of eight, the last few one by one.
#if defined(VELMOR_BLUR_AVX2)
  if (cpu_features::hasAvx2()) {
    const bool bounded = span == Span::kNarrow && uint64_t{weightLeft} + weightCurrent <= 65536u;
    if (cpu_features::hasAvx512() && width == kFrameWidth) {
      if (bounded) {
        y = smearFixedRowsAvx512<Span::kNarrow, true, kFrameWidth>(pixels, height, weightLeft, weightCurrent);
      } else {
        withSpan(span, [&](auto kSpan) {
          y = smearFixedRowsAvx512<decltype(kSpan)::value, false, kFrameWidth>(pixels, height, weightLeft,
                                                                              weightCurrent);
        });
      }
    }
    // Whatever rows the 512-bit loop left (fewer than one of its groups).
    uint32_t* const rest = pixels + static_cast<int64_t>(y) * width;
    const int32_t restHeight = height - y;
    if (bounded && width == kFrameWidth) {
      y += smearFixedRowsAvx2<Span::kNarrow, true, kFrameWidth>(rest, restHeight, weightLeft, weightCurrent);
    } else if (bounded) {
      y += smearRowsAvx2<Span::kNarrow, true>(rest, width, restHeight, weightLeft, weightCurrent);
    } else if (width == kFrameWidth) {
      withSpan(span, [&](auto kSpan) {
        y += smearFixedRowsAvx2<decltype(kSpan)::value, false, kFrameWidth>(rest, restHeight, weightLeft,
                                                                           weightCurrent);
      });
    } else {
      withSpan(span, [&](auto kSpan) {
        y += smearRowsAvx2<decltype(kSpan)::value, false>(rest, width, restHeight, weightLeft, weightCurrent);
      });
    }
  }
#endif
  withSpan(span, [&](auto kSpan) {
    y += smearRowsFast<decltype(kSpan)::value>(pixels + static_cast<int64_t>(y) * width, width, height - y,
                                               weightLeft, weightCurrent);
  });
#endif
  smearRowsPlain(pixels + static_cast<int64_t>(y) * width, width, height - y, weightLeft, weightCurrent);
}

void smearColumnsPlain(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                       const uint32_t* weightUp) {
  for (int32_t y = 1; y < height; ++y) {
    const uint32_t* above = pixels + static_cast<int64_t>(y - 1) * width;
    uint32_t* row = pixels + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) row[x] = blurBlend(row[x], weightOwn[x], above[x], weightUp[x]);
  }
}

void smearColumns(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                  const uint32_t* weightUp) {
#if defined(__SSE2__)
  if (width > 0 && width <= kMaxFastWidth) {
    Span spanOwn = Span::kNarrow;
    Span spanUp = Span::kNarrow;
    for (int32_t x = 0; x < width; ++x) {
      spanOwn = widerSpan(spanOwn, spanOf(weightOwn[x]));
      spanUp = widerSpan(spanUp, spanOf(weightUp[x]));
    }
#if defined(VELMOR_BLUR_AVX2)
    if (cpu_features::hasAvx512()) {
      withSpan(spanOwn, [&](auto kSpanOwn) {
        withSpan(spanUp, [&](auto kSpanUp) {
          smearColumnsAvx512<decltype(kSpanOwn)::value, decltype(kSpanUp)::value>(pixels, width, height, weightOwn,
                                                                                  weightUp);
        });
      });
      return;
    }
    if (cpu_features::hasAvx2()) {
      withSpan(spanOwn, [&](auto kSpanOwn) {
        withSpan(spanUp, [&](auto kSpanUp) {
          smearColumnsAvx2<decltype(kSpanOwn)::value, decltype(kSpanUp)::value>(pixels, width, height, weightOwn,
                                                                                weightUp);
        });
      });
      return;
    }
#endif
    withSpan(widerSpan(spanOwn, spanUp), [&](auto kSpan) {
      smearColumnsFast<decltype(kSpan)::value>(pixels, width, height, weightOwn, weightUp);
    });
    return;
  }
#endif
  smearColumnsPlain(pixels, width, height, weightOwn, weightUp);
}

}  // namespace blur_loops
