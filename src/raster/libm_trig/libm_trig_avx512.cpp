// The AVX-512 tier of libm_trig: the double-double of the AVX2 tier, eight
// lanes per vector. Every step is the very operation of evaluateVectors (so
// hi and lo, and which lanes go to the scalar function, are the same), with
// mask registers in place of sign-bit lanes.

#include <cstdint>

#include "raster/correctly_rounded.h"
#include "raster/libm_trig/libm_trig.h"
#include "raster/libm_trig/libm_trig_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace libm_trig {
// Fills whole arrays with sines or cosines, each meant to be the double nearest the true value.
// evaluateArray cuts the input into blocks and passes groups of vectors to laneGroup, which stores
// the fast result of every present lane and lists those that lanesForTheScalar could not vouch
// for. At the end of each block the scalar function overwrites the listed entries, so the list and
// its length carry the work from one pass to the next. doubleDoubleFourAvx512 calls
// evaluateVectors directly and hands out hi and lo with no second pass.
VELMOR_LEVEL_BEGIN(Avx512)
namespace {

// Reads lane 0 alone, so it agrees with the AVX2 tier's four-lane load as long as the lanes of a
// Splat are equal.
inline __m512d broadcast(const Splat& constant) { return _mm512_set1_pd(constant.lanes[0]); }

inline __m512d pick(__mmask8 cosineLanes, const Coefficient& c) {
  return _mm512_mask_blend_pd(cosineLanes, broadcast(c.sine), broadcast(c.cosine));
}

// The 512-bit andnot on doubles needs AVX512DQ, not just the foundation set.
inline __m512d magnitudeOf(__m512d value) { return _mm512_andnot_pd(broadcast(kSignBit), value); }

// The AVX2 tier's evaluateVectors on eight lanes per vector; bit 8 j + i
// stands for lane i of vector j.
template <int32_t kVectors>
inline uint32_t evaluateVectors(const __m512d (&x)[kVectors], __m512i quadrantShift,
                                                   __m512d (&hi)[kVectors], __m512d (&lo)[kVectors]) {
  __m512d k[kVectors], rh[kVectors], rl[kVectors], z[kVectors], zl[kVectors];
  __m512i quadrant[kVectors];
  __mmask8 cosineLanes[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    // Adding the large shift constant rounds x * 2/pi to an integer and leaves it in the low bits
    // of the sum; the subtraction gives it back as the double k. Only the two lowest quadrant bits
    // matter later. The cosine adds 1 because cos x = sin(x + pi/2): for x near pi, k is 2 and the
    // quadrant 3, so the cosine series runs and its result is negated.
    const __m512d shifted = _mm512_fmadd_pd(x[j], broadcast(kTwoOverPiSplat), broadcast(kRoundingShiftSplat));
    k[j] = _mm512_sub_pd(shifted, broadcast(kRoundingShiftSplat));
    quadrant[j] = _mm512_add_epi64(_mm512_castpd_si512(shifted), quadrantShift);
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m512d exact = _mm512_fnmadd_pd(k[j], broadcast(kHalfPi1Splat), x[j]);
    const __m512d second = _mm512_mul_pd(k[j], broadcast(kHalfPi2Splat));
    rh[j] = _mm512_sub_pd(exact, second);
    // Recovers what rounding dropped from exact - second. The order of the subtractions must stay,
    // since algebraically regrouped they cancel to zero.
    rl[j] = _mm512_sub_pd(_mm512_sub_pd(exact, rh[j]), second);
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    cosineLanes[j] = _mm512_test_epi64_mask(quadrant[j], _mm512_set1_epi64(1));
    z[j] = _mm512_mul_pd(rh[j], rh[j]);
    // The fmsub yields the rounding error of rh * rh; the cross term 2 rh rl completes the low
    // part of the square, and rl * rl is left out as negligible.
    zl[j] = _mm512_fmadd_pd(_mm512_add_pd(rh[j], rh[j]), rl[j], _mm512_fmsub_pd(rh[j], rh[j], z[j]));
  }
  __m512d ah[kVectors], al[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) ah[j] = pick(cosineLanes[j], kTail[kTailTerms - 1]);
  for (int32_t i = kTailTerms - 2; i >= 0; --i) {
    _Pragma("GCC unroll 4")
    for (int32_t j = 0; j < kVectors; ++j) ah[j] = _mm512_fmadd_pd(ah[j], z[j], pick(cosineLanes[j], kTail[i]));
  }
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m512d ph = _mm512_mul_pd(z[j], ah[j]);
    const __m512d ch = pick(cosineLanes[j], kLeadHi[2]);
    const __m512d sh = _mm512_add_pd(ch, ph);
    al[j] = _mm512_add_pd(_mm512_add_pd(_mm512_sub_pd(ch, sh), ph), pick(cosineLanes[j], kLeadLo[2]));
    ah[j] = sh;
  }
  for (int32_t i = 1; i >= 0; --i) {
    _Pragma("GCC unroll 4")
    for (int32_t j = 0; j < kVectors; ++j) {
      const __m512d ph = _mm512_mul_pd(z[j], ah[j]);
      // Low part of the product: the rounding error of z * ah plus the cross terms z * al and zl *
      // ah.
      const __m512d pl =
          _mm512_add_pd(_mm512_fmsub_pd(z[j], ah[j], ph), _mm512_fmadd_pd(z[j], al[j], _mm512_mul_pd(zl[j], ah[j])));
      const __m512d ch = pick(cosineLanes[j], kLeadHi[i]);
      const __m512d cl = pick(cosineLanes[j], kLeadLo[i]);
      const __m512d sh = _mm512_add_pd(ch, ph);
      al[j] = _mm512_add_pd(_mm512_add_pd(_mm512_sub_pd(ch, sh), ph), _mm512_add_pd(cl, pl));
      ah[j] = sh;
    }
  }
  uint32_t unusable = 0;
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m512d lead = _mm512_mask_blend_pd(cosineLanes[j], rh[j], broadcast(kOne));
    const __m512d leadLow = _mm512_mask_blend_pd(cosineLanes[j], rl[j], _mm512_setzero_pd());
    const __m512d mh = _mm512_mul_pd(lead, z[j]);
    const __m512d ml =
        _mm512_fmadd_pd(leadLow, z[j], _mm512_fmadd_pd(lead, zl[j], _mm512_fmsub_pd(lead, z[j], mh)));
    const __m512d dh = _mm512_mul_pd(mh, ah[j]);
    const __m512d dl =
        _mm512_add_pd(_mm512_fmsub_pd(mh, ah[j], dh), _mm512_fmadd_pd(mh, al[j], _mm512_mul_pd(ml, ah[j])));
    const __m512d yh = _mm512_add_pd(lead, dh);
    const __m512d yl = _mm512_add_pd(_mm512_add_pd(_mm512_sub_pd(lead, yh), dh), _mm512_add_pd(dl, leadLow));
    // Renormalises: h is the rounded sum and l what that rounding left over. lanesForTheScalar
    // depends on this, as it judges h by the size of l.
    const __m512d h = _mm512_add_pd(yh, yl);
    const __m512d l = _mm512_sub_pd(yl, _mm512_sub_pd(h, yh));
    // Bit 1 of the quadrant becomes a sign mask. Both parts are flipped, as otherwise hi + lo
    // would change in magnitude too.
    const __m512d negate = _mm512_castsi512_pd(_mm512_slli_epi64(_mm512_srli_epi64(quadrant[j], 1), 63));
    hi[j] = _mm512_xor_pd(h, negate);
    lo[j] = _mm512_xor_pd(l, negate);
    // The unordered compare is also true for NaN, which therefore goes to the scalar function.
    const __mmask8 outside = _mm512_cmp_pd_mask(magnitudeOf(x[j]), broadcast(kLargestArgumentSplat), _CMP_NLE_UQ);
    // Only sine lanes are ruled out near zero: there the result is about r itself and inherits its
    // relative error, while a cosine is close to 1.
    const __mmask8 nearZero =
        _mm512_cmp_pd_mask(magnitudeOf(rh[j]), broadcast(kSmallestSineArgumentSplat), _CMP_LT_OQ);
    unusable |= static_cast<uint32_t>(outside | (nearZero & static_cast<__mmask8>(~cosineLanes[j]))) << (8 * j);
  }
  return unusable;
}

// The AVX2 tier's lanesForTheScalar on eight lanes per vector.
template <int32_t kVectors>
inline uint32_t lanesForTheScalar(const __m512d (&x)[kVectors], __m512i quadrantShift,
                                                      __m512d (&hi)[kVectors]) {
  __m512d lo[kVectors];
  uint32_t scalar = evaluateVectors<kVectors>(x, quadrantShift, hi, lo);
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __m512d magnitude = magnitudeOf(hi[j]);
    // One less in the bits is the next double towards zero: for hi = 1.0 that is 1 - 2^-53, so
    // spacing is 2^-53. For hi = 0 the bits wrap to a NaN, the compare fails and the lane goes to
    // the scalar function.
    const __m512d below =
        _mm512_castsi512_pd(_mm512_sub_epi64(_mm512_castpd_si512(magnitude), _mm512_set1_epi64(1)));
    const __m512d spacing = _mm512_sub_pd(magnitude, below);
    const __m512d reach = _mm512_fmadd_pd(magnitude, broadcast(kErrorBoundSplat), magnitudeOf(lo[j]));
    const __mmask8 safe =
        _mm512_cmp_pd_mask(reach, _mm512_mul_pd(spacing, broadcast(kUlpFractionSplat)), _CMP_LT_OQ);
    // The inner cast is needed because ~safe is an int: with safe = 0xFF it is 0xFFFFFF00, which
    // would mark every lane of the later vectors.
    scalar |= static_cast<uint32_t>(static_cast<__mmask8>(~safe)) << (8 * j);
  }
  return scalar;
}

// Values in[index ... index + 8 kVectors) into out, listing the lanes left
// to the scalar function; only the lanes of `present` in the last vector
// are read and written (the others take 1.0, which the fast path takes).
template <int32_t kVectors>
inline void laneGroup(const double* in, double* out, int32_t index, __m512i quadrantShift,
                                         __mmask8 present, int32_t* list, int32_t& length) {
  __m512d x[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __mmask8 lanes = j == kVectors - 1 ? present : static_cast<__mmask8>(0xFF);
    // A masked load does not fault on the lanes it skips, so the last vector may reach past the
    // end of the array.
    x[j] = _mm512_mask_loadu_pd(broadcast(kOne), lanes, in + index + 8 * j);
  }
  __m512d hi[kVectors];
  const uint32_t scalar = lanesForTheScalar<kVectors>(x, quadrantShift, hi);
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __mmask8 lanes = j == kVectors - 1 ? present : static_cast<__mmask8>(0xFF);
    // Lanes still to be redone are stored too and overwritten later from in, so in and out must
    // not overlap.
    _mm512_mask_storeu_pd(out + index + 8 * j, lanes, hi[j]);
    // The indices of the lanes for the scalar function, packed to the front.
    const __mmask8 listed = static_cast<__mmask8>(scalar >> (8 * j)) & lanes;
    const __m256i indices = _mm256_add_epi32(_mm256_set1_epi32(index + 8 * j), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // Writes eight words whatever the count, but length grows only by the lanes listed. With index
    // + 8 j = 16 and listed = 0b00100100, 18 and 21 are kept and the next store overwrites the six
    // zeros after them.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list + length), _mm256_maskz_compress_epi32(listed, indices));
    length += __builtin_popcount(static_cast<uint32_t>(listed));
  }
}

// The AVX2 tier's evaluateArray, eight lanes per vector; the values beyond
// the last whole vector are read and written under a mask.
void evaluateArray(const double* in, double* out, int32_t count, bool cosine) {
  const __m512i quadrantShift = _mm512_set1_epi64(cosine ? 1 : 0);
  constexpr int32_t kGroup = 8 * kWidestGroup;
  constexpr int32_t kBlock = 4 * kGroup;
  int32_t list[kBlock + 8];
  for (int32_t start = 0; start < count; start += kBlock) {
    const int32_t end = count - start < kBlock ? count : start + kBlock;
    int32_t length = 0;
    int32_t i = start;
    for (; i + kGroup <= end; i += kGroup) laneGroup<kWidestGroup>(in, out, i, quadrantShift, 0xFF, list, length);
    // The rest of the block: as many vectors side by side as there are, the
    // last one perhaps partly.
    const int32_t rest = end - i;
    // Lanes in the last vector: rest = 13 gives 0xFF >> 3 = 0x1F, five lanes, in the second vector
    // of laneGroup<2>. The outer % 8 makes a multiple of 8 give a full mask rather than an empty
    // one.
    const auto present = static_cast<__mmask8>(0xFFu >> ((8 - rest % 8) % 8));
    if (rest > 24) {
      laneGroup<4>(in, out, i, quadrantShift, present, list, length);
    } else if (rest > 16) {
      laneGroup<3>(in, out, i, quadrantShift, present, list, length);
    } else if (rest > 8) {
      laneGroup<2>(in, out, i, quadrantShift, present, list, length);
    } else if (rest > 0) {
      laneGroup<1>(in, out, i, quadrantShift, present, list, length);
    }
    for (int32_t k = 0; k < length; ++k) {
      const int32_t at = list[k];
      out[at] = cosine ? correctly_rounded::cos(in[at]) : correctly_rounded::sin(in[at]);
    }
  }
}

}  // namespace

void sinesAvx512(const double* in, double* out, int32_t count) { evaluateArray(in, out, count, false); }
void cosinesAvx512(const double* in, double* out, int32_t count) { evaluateArray(in, out, count, true); }

// Bit i of the result marks lane i as unusable; hi and lo are written for such lanes as well, so
// the caller has to check the mask.
int32_t doubleDoubleFourAvx512(const double* x, bool cosine, double* hi, double* lo) {
  const __mmask8 four = 0x0F;
  const __m512d xs[1] = {_mm512_mask_loadu_pd(broadcast(kOne), four, x)};
  __m512d h[1];
  __m512d l[1];
  const uint32_t unusable = evaluateVectors<1>(xs, _mm512_set1_epi64(cosine ? 1 : 0), h, l);
  _mm512_mask_storeu_pd(hi, four, h[0]);
  _mm512_mask_storeu_pd(lo, four, l[0]);
  return static_cast<int32_t>(unusable & 0xF);
}

VELMOR_LEVEL_END(Avx512)
}  // namespace libm_trig

#endif
