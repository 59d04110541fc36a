// The plain tier of libm_trig: the scalar function, value by value.

#include <cstdint>

#include "raster/correctly_rounded.h"
#include "raster/libm_trig/libm_trig.h"

namespace libm_trig {

// Computes each value separately with the correctly rounded scalar sine or cosine, which the
// vector tiers fall back on for their doubtful lanes; the float versions round that double a
// second time, and a count of zero or less writes nothing.
void sinesPlain(const double* in, double* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = correctly_rounded::sin(in[i]);
}

void cosinesPlain(const double* in, double* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = correctly_rounded::cos(in[i]);
}

void sinesToFloatsPlain(const double* in, float* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(correctly_rounded::sin(in[i]));
}

void cosinesToFloatsPlain(const double* in, float* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(correctly_rounded::cos(in[i]));
}

}  // namespace libm_trig
