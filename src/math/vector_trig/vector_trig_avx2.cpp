// The AVX2 + FMA tier of vector_trig: four lanes per vector.

#include <cstdint>

#include "math/correctly_rounded.h"
#include "math/vector_trig/vector_trig.h"
#include "math/vector_trig/vector_trig_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace vector_trig {
VELMOR_LEVEL_BEGIN(Avx2)
namespace {

// Four lanes per vector; a choice of lanes is their sign bits, which is
// what blendv looks at.
struct Width {
  using Doubles = __m256d;
  using Words = __m256i;
  using Lanes = __m256d;
  using LaneBits = int32_t;
  static constexpr int32_t kLanes = 4;
  static Doubles constant(const Splat& value) { return _mm256_load_pd(value.lanes); }
  static Doubles zero() { return _mm256_setzero_pd(); }
  static Doubles add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
  static Doubles sub(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
  static Doubles mul(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
  static Doubles fmadd(Doubles a, Doubles b, Doubles c) { return _mm256_fmadd_pd(a, b, c); }
  static Doubles fnmadd(Doubles a, Doubles b, Doubles c) { return _mm256_fnmadd_pd(a, b, c); }
  static Doubles fmsub(Doubles a, Doubles b, Doubles c) { return _mm256_fmsub_pd(a, b, c); }
  static Doubles magnitude(Doubles a) { return _mm256_andnot_pd(constant(kSignBit), a); }
  static Doubles flipSigns(Doubles a, Doubles signs) { return _mm256_xor_pd(a, signs); }
  // The next double towards zero from a magnitude.
  static Doubles previous(Doubles a) {
    return _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(a), _mm256_set1_epi64x(1)));
  }
  static Words wordsOf(Doubles a) { return _mm256_castpd_si256(a); }
  static Words addWords(Words a, Words b) { return _mm256_add_epi64(a, b); }
  // The lanes whose word is odd; the sign bits of words' second bits.
  static Lanes oddLanes(Words a) { return _mm256_castsi256_pd(_mm256_slli_epi64(a, 63)); }
  static Doubles signOfSecondBit(Words a) {
    return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(a, 1), 63));
  }
  // b in the lanes chosen, a in the others.
  static Doubles blend(Lanes lanes, Doubles a, Doubles b) { return _mm256_blendv_pd(a, b, lanes); }
  static Lanes below(Doubles a, Doubles b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static Lanes notBelowOrEqual(Doubles a, Doubles b) { return _mm256_cmp_pd(a, b, _CMP_NLE_UQ); }
  static Lanes either(Lanes a, Lanes b) { return _mm256_or_pd(a, b); }
  static Lanes butNot(Lanes a, Lanes b) { return _mm256_andnot_pd(b, a); }
  static LaneBits bitsOf(Lanes a) { return _mm256_movemask_pd(a); }
  static LaneBits bitsNotOf(Lanes a) { return ~_mm256_movemask_pd(a) & 0xF; }
};

#include "math/vector_trig/vector_trig_series.h"

// The lanes the scalar function takes are not computed as they turn up:
// which lanes they are follows no pattern, and a branch per lane (or per
// group) would be mispredicted time and again. Their indices are packed
// into a list without branches instead, and the scalar function is called
// for the list at the end of each block of kBlock values.
constexpr int32_t kBlock = 96;

// For each four-lane mask, the pshufb pattern that moves the 32-bit words of
// the set lanes, in order, to the front.
struct PackPatterns {
  alignas(16) uint8_t bytes[16][16];
};
constexpr PackPatterns packPatterns() {
  PackPatterns patterns{};
  for (int32_t mask = 0; mask < 16; ++mask) {
    int32_t front = 0;
    for (int32_t lane = 0; lane < 4; ++lane) {
      if ((mask >> lane) & 1) {
        for (int32_t b = 0; b < 4; ++b) patterns.bytes[mask][4 * front + b] = static_cast<uint8_t>(4 * lane + b);
        ++front;
      }
    }
    for (int32_t b = 4 * front; b < 16; ++b) patterns.bytes[mask][b] = 0x80;
  }
  return patterns;
}
constexpr PackPatterns kPackPatterns = packPatterns();

// Appends index + lane for the set lanes of `lanes` (four bits) to the list
// (which has room for four more words than it holds).
inline void appendLanes(int32_t lanes, int32_t index, int32_t* list, int32_t& length) {
  const __m128i indices = _mm_add_epi32(_mm_set1_epi32(index), _mm_setr_epi32(0, 1, 2, 3));
  const __m128i pattern = _mm_load_si128(reinterpret_cast<const __m128i*>(kPackPatterns.bytes[lanes]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(list + length), _mm_shuffle_epi8(indices, pattern));
  length += __builtin_popcount(static_cast<uint32_t>(lanes));
}

// Values in[index ... index + 4 kVectors) into out, listing the lanes left
// to the scalar function.
template <int32_t kVectors>
inline void laneGroup(const double* in, double* out, int32_t index, __m256i quadrantShift,
                      int32_t* list, int32_t& length) {
  __m256d x[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) x[j] = _mm256_loadu_pd(in + index + 4 * j);
  __m256d hi[kVectors];
  const int32_t scalar = lanesForTheScalar<kVectors>(x, quadrantShift, hi);
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    _mm256_storeu_pd(out + index + 4 * j, hi[j]);
    appendLanes((scalar >> (4 * j)) & 0xF, index + 4 * j, list, length);
  }
}

void evaluateArray(const double* in, double* out, int32_t count, bool cosine) {
  const __m256i quadrantShift = _mm256_set1_epi64x(cosine ? 1 : 0);
  int32_t list[kBlock + 4];
  const int32_t whole = count / 4 * 4;
  for (int32_t start = 0; start < whole; start += kBlock) {
    const int32_t end = whole - start < kBlock ? whole : start + kBlock;
    int32_t length = 0;
    int32_t i = start;
    for (; i + 4 * kWidestGroup <= end; i += 4 * kWidestGroup) {
      laneGroup<kWidestGroup>(in, out, i, quadrantShift, list, length);
    }
    // The rest of the block: as many vectors side by side as there are.
    if (i + 12 <= end) {
      laneGroup<3>(in, out, i, quadrantShift, list, length);
    } else if (i + 8 <= end) {
      laneGroup<2>(in, out, i, quadrantShift, list, length);
    } else if (i < end) {
      laneGroup<1>(in, out, i, quadrantShift, list, length);
    }
    for (int32_t k = 0; k < length; ++k) {
      const int32_t at = list[k];
      out[at] = cosine ? correctly_rounded::cos(in[at]) : correctly_rounded::sin(in[at]);
    }
  }
  if (whole == count) return;
  // The last one to three values, padded with 1.0.
  double xs[4] = {1.0, 1.0, 1.0, 1.0};
  double ys[4];
  for (int32_t i = whole; i < count; ++i) xs[i - whole] = in[i];
  int32_t length = 0;
  laneGroup<1>(xs, ys, 0, quadrantShift, list, length);
  for (int32_t k = 0; k < length; ++k) {
    const double x = xs[list[k]];
    ys[list[k]] = cosine ? correctly_rounded::cos(x) : correctly_rounded::sin(x);
  }
  for (int32_t i = whole; i < count; ++i) out[i] = ys[i - whole];
}

// Float results. float(sin(x)) depends only on which float the correctly
// rounded double rounds to, and that double is within 0.5 ulp of the true
// value: a plain double evaluation, a few ulps off at most, names the same
// float unless the value lies within a few double ulps of the midpoint
// between two floats (about one value in ten million). So the series runs
// in plain double here, and those lanes, with the ones evaluateVectors would
// not use, go to the scalar function.
template <int32_t kVectors>
inline int32_t roundedToFloats(const __m256d (&x)[kVectors], __m256i quadrantShift,
                               __m128 (&out)[kVectors]) {
  int32_t scalar = 0;
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m256d shifted =
        _mm256_fmadd_pd(x[j], Width::constant(kTwoOverPiSplat), Width::constant(kRoundingShiftSplat));
    const __m256d k = _mm256_sub_pd(shifted, Width::constant(kRoundingShiftSplat));
    const __m256i quadrant = _mm256_add_epi64(_mm256_castpd_si256(shifted), quadrantShift);
    const __m256d r = _mm256_sub_pd(_mm256_fnmadd_pd(k, Width::constant(kHalfPi1Splat), x[j]),
                                    _mm256_mul_pd(k, Width::constant(kHalfPi2Splat)));
    const __m256d cosineLanes = _mm256_castsi256_pd(_mm256_slli_epi64(quadrant, 63));
    const __m256d z = _mm256_mul_pd(r, r);
    __m256d a = pick(cosineLanes, kTail[kTailTerms - 1]);
    for (int32_t i = kTailTerms - 2; i >= 0; --i) a = _mm256_fmadd_pd(a, z, pick(cosineLanes, kTail[i]));
    for (int32_t i = 2; i >= 0; --i) a = _mm256_fmadd_pd(a, z, pick(cosineLanes, kLeadHi[i]));
    // r + r z a for the sine, 1 + z a for the cosine.
    const __m256d lead = _mm256_blendv_pd(r, Width::constant(kOne), cosineLanes);
    const __m256d value = _mm256_fmadd_pd(_mm256_mul_pd(lead, z), a, lead);
    const __m256d negate = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(quadrant, 1), 63));
    const __m256d y = _mm256_xor_pd(value, negate);
    // The float it rounds to, and the distance to the midpoint towards zero
    // (the nearer of the two midpoints when the float is a power of two).
    out[j] = _mm256_cvtpd_ps(y);
    const __m256d nearest = _mm256_cvtps_pd(out[j]);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), out[j]);
    const __m128 below = _mm_castsi128_ps(_mm_sub_epi32(_mm_castps_si128(magnitude), _mm_set1_epi32(1)));
    const __m256d halfSpacing =
        _mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(magnitude, below)), _mm256_set1_pd(0.5));
    // Eight double ulps of margin for the series, the double rounding and lo.
    const __m256d margin = _mm256_mul_pd(Width::magnitude(y), _mm256_set1_pd(0x1p-49));
    const __m256d distance = Width::magnitude(_mm256_sub_pd(y, nearest));
    const __m256d safe = _mm256_cmp_pd(_mm256_add_pd(distance, margin), halfSpacing, _CMP_LT_OQ);
    const __m256d outside =
        _mm256_cmp_pd(Width::magnitude(x[j]), Width::constant(kLargestArgumentSplat), _CMP_NLE_UQ);
    // A float needs far less of r than a double-double: only a reduced
    // argument within 2^-40 of zero (whose 2^-86 reduction error could then
    // reach 2^-46 of it) is left to the scalar function.
    const __m256d nearZero = _mm256_cmp_pd(Width::magnitude(r), _mm256_set1_pd(0x1p-40), _CMP_LT_OQ);
    const int32_t ruledOut = _mm256_movemask_pd(_mm256_or_pd(outside, _mm256_andnot_pd(cosineLanes, nearZero)));
    scalar |= (ruledOut | (~_mm256_movemask_pd(safe) & 0xF)) << (4 * j);
  }
  return scalar;
}

void evaluateArrayToFloats(const double* in, float* out, int32_t count, bool cosine) {
  const __m256i quadrantShift = _mm256_set1_epi64x(cosine ? 1 : 0);
  const auto scalar = [cosine](double x) {
    return static_cast<float>(cosine ? correctly_rounded::cos(x) : correctly_rounded::sin(x));
  };
  int32_t i = 0;
  for (; i + 4 * kWidestGroup <= count; i += 4 * kWidestGroup) {
    __m256d x[kWidestGroup];
    for (int32_t j = 0; j < kWidestGroup; ++j) x[j] = _mm256_loadu_pd(in + i + 4 * j);
    __m128 y[kWidestGroup];
    const int32_t lanes = roundedToFloats<kWidestGroup>(x, quadrantShift, y);
    for (int32_t j = 0; j < kWidestGroup; ++j) _mm_storeu_ps(out + i + 4 * j, y[j]);
    for (int32_t rest = lanes; rest != 0; rest &= rest - 1) {
      const int32_t at = i + __builtin_ctz(static_cast<uint32_t>(rest));
      out[at] = scalar(in[at]);
    }
  }
  for (; i < count; i += 4) {
    // The last one to fifteen values, four at a time, padded with 1.0.
    double xs[4] = {1.0, 1.0, 1.0, 1.0};
    const int32_t n = count - i < 4 ? count - i : 4;
    for (int32_t k = 0; k < n; ++k) xs[k] = in[i + k];
    const __m256d x[1] = {_mm256_loadu_pd(xs)};
    __m128 y[1];
    const int32_t lanes = roundedToFloats<1>(x, quadrantShift, y);
    alignas(16) float ys[4];
    _mm_store_ps(ys, y[0]);
    for (int32_t k = 0; k < n; ++k) out[i + k] = ((lanes >> k) & 1) ? scalar(xs[k]) : ys[k];
  }
}

}  // namespace

void sinesAvx2(const double* in, double* out, int32_t count) { evaluateArray(in, out, count, false); }
void cosinesAvx2(const double* in, double* out, int32_t count) { evaluateArray(in, out, count, true); }
void sinesToFloatsAvx2(const double* in, float* out, int32_t count) { evaluateArrayToFloats(in, out, count, false); }
void cosinesToFloatsAvx2(const double* in, float* out, int32_t count) { evaluateArrayToFloats(in, out, count, true); }

int32_t doubleDoubleFourAvx2(const double* x, bool cosine, double* hi, double* lo) {
  const __m256d xs[1] = {_mm256_loadu_pd(x)};
  __m256d h[1];
  __m256d l[1];
  const int32_t unusable = evaluateVectors<1>(xs, _mm256_set1_epi64x(cosine ? 1 : 0), h, l);
  _mm256_storeu_pd(hi, h[0]);
  _mm256_storeu_pd(lo, l[0]);
  return unusable;
}

VELMOR_LEVEL_END(Avx2)
}  // namespace vector_trig

#endif
