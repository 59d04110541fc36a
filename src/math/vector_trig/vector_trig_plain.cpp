// The plain tier of vector_trig: the scalar function, value by value.

#include <cstdint>

#include "math/correctly_rounded.h"
#include "math/vector_trig/vector_trig.h"

namespace vector_trig {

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

}  // namespace vector_trig
