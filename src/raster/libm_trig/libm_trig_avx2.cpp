// The AVX2 + FMA tier of libm_trig: four lanes per vector.

#include <cstdint>

#include "raster/correctly_rounded.h"
#include "raster/libm_trig/libm_trig.h"
#include "raster/libm_trig/libm_trig_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace libm_trig {
VELMOR_LEVEL_BEGIN(Avx2)
namespace {

inline __m256d load(const Splat& constant) { return _mm256_load_pd(constant.lanes); }

// The sine's coefficient in lanes whose sign bit in `cosineLanes` is clear,
// the cosine's in the others.
inline __m256d pick(__m256d cosineLanes, const Coefficient& c) {
  return _mm256_blendv_pd(load(c.sine), load(c.cosine), cosineLanes);
}

// sin x (quadrantShift 0) or cos x (quadrantShift 1) of kVectors vectors of
// arguments as hi + lo; returns the lanes (bit 4 j + i for lane i of vector
// j) whose double-double is not to be used (see doubleDoubleFour in
// libm_trig.h). Each step is written once for all vectors.
template <int32_t kVectors>
inline int32_t evaluateVectors(const __m256d (&x)[kVectors], __m256i quadrantShift,
                                               __m256d (&hi)[kVectors], __m256d (&lo)[kVectors]) {
  __m256d k[kVectors], rh[kVectors], rl[kVectors], z[kVectors], zl[kVectors], cosineLanes[kVectors];
  __m256i quadrant[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m256d shifted = _mm256_fmadd_pd(x[j], load(kTwoOverPiSplat), load(kRoundingShiftSplat));
    k[j] = _mm256_sub_pd(shifted, load(kRoundingShiftSplat));
    quadrant[j] = _mm256_add_epi64(_mm256_castpd_si256(shifted), quadrantShift);
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m256d exact = _mm256_fnmadd_pd(k[j], load(kHalfPi1Splat), x[j]);
    const __m256d second = _mm256_mul_pd(k[j], load(kHalfPi2Splat));
    // |exact| > |second| in every lane that is used (|r| >= 2^-12 there).
    rh[j] = _mm256_sub_pd(exact, second);
    rl[j] = _mm256_sub_pd(_mm256_sub_pd(exact, rh[j]), second);
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    // Odd quadrants take the cosine series (the parity bit moved to the
    // sign bit, which is what blendv looks at).
    cosineLanes[j] = _mm256_castsi256_pd(_mm256_slli_epi64(quadrant[j], 63));
    z[j] = _mm256_mul_pd(rh[j], rh[j]);
    zl[j] = _mm256_fmadd_pd(_mm256_add_pd(rh[j], rh[j]), rl[j], _mm256_fmsub_pd(rh[j], rh[j], z[j]));
  }
  __m256d ah[kVectors], al[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) ah[j] = pick(cosineLanes[j], kTail[kTailTerms - 1]);
  for (int32_t i = kTailTerms - 2; i >= 0; --i) {
    _Pragma("GCC unroll 4")
    for (int32_t j = 0; j < kVectors; ++j) ah[j] = _mm256_fmadd_pd(ah[j], z[j], pick(cosineLanes[j], kTail[i]));
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    // a = c7 + z * a (c6 for the cosine): z times the tail is below 2^-18
    // of the value, so its rounding does not count.
    const __m256d ph = _mm256_mul_pd(z[j], ah[j]);
    const __m256d ch = pick(cosineLanes[j], kLeadHi[2]);
    const __m256d sh = _mm256_add_pd(ch, ph);
    al[j] = _mm256_add_pd(_mm256_add_pd(_mm256_sub_pd(ch, sh), ph), pick(cosineLanes[j], kLeadLo[2]));
    ah[j] = sh;
  }
  for (int32_t i = 1; i >= 0; --i) {
    _Pragma("GCC unroll 4")
    for (int32_t j = 0; j < kVectors; ++j) {
      // a = c + z * a; |c| is well above |z * a| for every step.
      const __m256d ph = _mm256_mul_pd(z[j], ah[j]);
      const __m256d pl =
          _mm256_add_pd(_mm256_fmsub_pd(z[j], ah[j], ph), _mm256_fmadd_pd(z[j], al[j], _mm256_mul_pd(zl[j], ah[j])));
      const __m256d ch = pick(cosineLanes[j], kLeadHi[i]);
      const __m256d cl = pick(cosineLanes[j], kLeadLo[i]);
      const __m256d sh = _mm256_add_pd(ch, ph);
      al[j] = _mm256_add_pd(_mm256_add_pd(_mm256_sub_pd(ch, sh), ph), _mm256_add_pd(cl, pl));
      ah[j] = sh;
    }
  }
  int32_t unusable = 0;
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    // The leading term and the factor before the series: r and r z for the
    // sine, 1 and z for the cosine.
    const __m256d lead = _mm256_blendv_pd(rh[j], load(kOne), cosineLanes[j]);
    const __m256d leadLow = _mm256_blendv_pd(rl[j], _mm256_setzero_pd(), cosineLanes[j]);
    const __m256d mh = _mm256_mul_pd(lead, z[j]);
    const __m256d ml =
        _mm256_fmadd_pd(leadLow, z[j], _mm256_fmadd_pd(lead, zl[j], _mm256_fmsub_pd(lead, z[j], mh)));
    const __m256d dh = _mm256_mul_pd(mh, ah[j]);
    const __m256d dl =
        _mm256_add_pd(_mm256_fmsub_pd(mh, ah[j], dh), _mm256_fmadd_pd(mh, al[j], _mm256_mul_pd(ml, ah[j])));

    const __m256d yh = _mm256_add_pd(lead, dh);
    const __m256d yl = _mm256_add_pd(_mm256_add_pd(_mm256_sub_pd(lead, yh), dh), _mm256_add_pd(dl, leadLow));
    const __m256d h = _mm256_add_pd(yh, yl);
    const __m256d l = _mm256_sub_pd(yl, _mm256_sub_pd(h, yh));
    // Quadrants 2 and 3 negate.
    const __m256d negate = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(quadrant[j], 1), 63));
    hi[j] = _mm256_xor_pd(h, negate);
    lo[j] = _mm256_xor_pd(l, negate);

    const __m256d outside =
        _mm256_cmp_pd(_mm256_andnot_pd(load(kSignBit), x[j]), load(kLargestArgumentSplat), _CMP_NLE_UQ);
    const __m256d nearZero =
        _mm256_cmp_pd(_mm256_andnot_pd(load(kSignBit), rh[j]), load(kSmallestSineArgumentSplat), _CMP_LT_OQ);
    // Only sign bits count here: cosineLanes clears nearZero's in the
    // cosine lanes.
    unusable |= _mm256_movemask_pd(_mm256_or_pd(outside, _mm256_andnot_pd(cosineLanes[j], nearZero))) << (4 * j);
  }
  return unusable;
}

// The lanes whose hi is not surely the nearest double: those
// evaluateVectors rules out and those where hi + lo, widened by the error
// bound, is not within kUlpFraction of the spacing between hi and the next
// double towards zero (the smaller spacing when hi is a power of two).
template <int32_t kVectors>
inline int32_t lanesForTheScalar(const __m256d (&x)[kVectors], __m256i quadrantShift,
                                                  __m256d (&hi)[kVectors]) {
  __m256d lo[kVectors];
  int32_t scalar = evaluateVectors<kVectors>(x, quadrantShift, hi, lo);
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m256d magnitude = _mm256_andnot_pd(load(kSignBit), hi[j]);
    const __m256d below =
        _mm256_castsi256_pd(_mm256_sub_epi64(_mm256_castpd_si256(magnitude), _mm256_set1_epi64x(1)));
    const __m256d spacing = _mm256_sub_pd(magnitude, below);
    const __m256d reach =
        _mm256_fmadd_pd(magnitude, load(kErrorBoundSplat), _mm256_andnot_pd(load(kSignBit), lo[j]));
    const __m256d safe = _mm256_cmp_pd(reach, _mm256_mul_pd(spacing, load(kUlpFractionSplat)), _CMP_LT_OQ);
    scalar |= (~_mm256_movemask_pd(safe) & 0xF) << (4 * j);
  }
  return scalar;
}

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
    const __m256d shifted = _mm256_fmadd_pd(x[j], load(kTwoOverPiSplat), load(kRoundingShiftSplat));
    const __m256d k = _mm256_sub_pd(shifted, load(kRoundingShiftSplat));
    const __m256i quadrant = _mm256_add_epi64(_mm256_castpd_si256(shifted), quadrantShift);
    const __m256d r = _mm256_sub_pd(_mm256_fnmadd_pd(k, load(kHalfPi1Splat), x[j]), _mm256_mul_pd(k, load(kHalfPi2Splat)));
    const __m256d cosineLanes = _mm256_castsi256_pd(_mm256_slli_epi64(quadrant, 63));
    const __m256d z = _mm256_mul_pd(r, r);
    __m256d a = pick(cosineLanes, kTail[kTailTerms - 1]);
    for (int32_t i = kTailTerms - 2; i >= 0; --i) a = _mm256_fmadd_pd(a, z, pick(cosineLanes, kTail[i]));
    for (int32_t i = 2; i >= 0; --i) a = _mm256_fmadd_pd(a, z, pick(cosineLanes, kLeadHi[i]));
    // r + r z a for the sine, 1 + z a for the cosine.
    const __m256d lead = _mm256_blendv_pd(r, load(kOne), cosineLanes);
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
    const __m256d margin = _mm256_mul_pd(_mm256_andnot_pd(load(kSignBit), y), _mm256_set1_pd(0x1p-49));
    const __m256d distance = _mm256_andnot_pd(load(kSignBit), _mm256_sub_pd(y, nearest));
    const __m256d safe = _mm256_cmp_pd(_mm256_add_pd(distance, margin), halfSpacing, _CMP_LT_OQ);
    const __m256d outside =
        _mm256_cmp_pd(_mm256_andnot_pd(load(kSignBit), x[j]), load(kLargestArgumentSplat), _CMP_NLE_UQ);
    // A float needs far less of r than a double-double: only a reduced
    // argument within 2^-40 of zero (whose 2^-86 reduction error could then
    // reach 2^-46 of it) is left to the scalar function.
    const __m256d nearZero = _mm256_cmp_pd(_mm256_andnot_pd(load(kSignBit), r), _mm256_set1_pd(0x1p-40), _CMP_LT_OQ);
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
}  // namespace libm_trig

#endif
