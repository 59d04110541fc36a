// The AVX-512 tier of attractor_pull: eight particles at a time.

#include <cstdint>

#include "boxes/3d/attractor_pull/attractor_pull.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace attractor_pull {
VELMOR_LEVEL_BEGIN(Avx512)

namespace {

struct Width {
  using Doubles = __m512d;
  static constexpr int32_t kLanes = 8;
  static Doubles load(const double* lanes) { return _mm512_load_pd(lanes); }
  static void store(double* lanes, Doubles a) { _mm512_store_pd(lanes, a); }
  static Doubles broadcast(double value) { return _mm512_set1_pd(value); }
  static Doubles add(Doubles a, Doubles b) { return _mm512_add_pd(a, b); }
  static Doubles sub(Doubles a, Doubles b) { return _mm512_sub_pd(a, b); }
  static Doubles mul(Doubles a, Doubles b) { return _mm512_mul_pd(a, b); }
  static Doubles div(Doubles a, Doubles b) { return _mm512_div_pd(a, b); }
  // To the nearest float and back, as a cast to float does.
  static Doubles roundedToFloat(Doubles a) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(a)); }
};

#include "boxes/3d/attractor_pull/attractor_pull_lanes.h"

}  // namespace

void pullForcesAvx512(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                    double* forces) {
  pullAll(positions, count, attractors, attractorCount, forces);
}

VELMOR_LEVEL_END(Avx512)
}  // namespace attractor_pull

#endif
