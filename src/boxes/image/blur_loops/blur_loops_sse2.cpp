#include <array>

#include "boxes/image/blur_loops/blur_loops.h"
#include "boxes/image/blur_loops/blur_loops_blend.h"
#include "boxes/image/blur_loops/blur_loops_setup.h"

#if defined(VELMOR_X86)

namespace blur_loops {
VELMOR_LEVEL_BEGIN(Sse2)

namespace {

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

// Two rows side by side in one vector per step: [row A pixel, row B pixel].
constexpr int32_t kRowPairs = 4;

template <Span kSpan>
int32_t smearRowGroups(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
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


template <Span kSpan>
void smearColumnsFor(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                     const uint32_t* weightUp) {
  std::array<Weight, kMaxVectorColumns / 2> own;
  std::array<Weight, kMaxVectorColumns / 2> up;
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

}  // namespace

void smearRowsSse2(uint32_t* pixels, int32_t width, int32_t height, uint32_t weightLeft, uint32_t weightCurrent) {
  if (width <= 0) return;
  int32_t y = 0;
  withSpan(widerSpan(spanOf(weightLeft), spanOf(weightCurrent)), [&](auto kSpan) {
    y = smearRowGroups<decltype(kSpan)::value>(pixels, width, height, weightLeft, weightCurrent);
  });
  smearRowsPlain(pixels + static_cast<int64_t>(y) * width, width, height - y, weightLeft, weightCurrent);
}

void smearColumnsSse2(uint32_t* pixels, int32_t width, int32_t height, const uint32_t* weightOwn,
                      const uint32_t* weightUp) {
  if (width <= 0 || width > kMaxVectorColumns) {
    smearColumnsPlain(pixels, width, height, weightOwn, weightUp);
    return;
  }
  withSpan(widerSpan(spanOfAll(weightOwn, width), spanOfAll(weightUp, width)), [&](auto kSpan) {
    smearColumnsFor<decltype(kSpan)::value>(pixels, width, height, weightOwn, weightUp);
  });
}

VELMOR_LEVEL_END(Sse2)
}  // namespace blur_loops

#endif
