#pragma once
// The 3D swarm's pull: for every particle the sum, over the attractors in
// their order, of (A - P) / r^4, r^2 = |A - P|^2, with the weight 1 / r^4
// rounded to single precision:
//   positions    [3 * particle + axis], floats, `count` particles;
//   attractors   [3 * attractor + axis], floats, `attractorCount` of them;
//   forces (out) [3 * particle + axis], doubles.
// A particle on an attractor gets a component that is not a number (0
// times an infinite weight), as the plain loop gives it.
//
// Tiers: Plain (attractor_pull_plain.cpp, one particle after the other),
// Avx2 and Avx512 (four and eight particles side by side, one in each lane
// of a vector of doubles). A lane forms every difference, product, quotient
// and sum of its particle in the plain loop's order, and the particles do
// not meet, so each particle's sums are the plain loop's doubles.

#include <cstdint>

#include "simd/kernel_table.h"

namespace attractor_pull {

void pullForces(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                double* forces);

using PullForcesEntry = void (*)(const float* positions, int32_t count, const float* attractors,
                                 int32_t attractorCount, double* forces);
void pullForcesPlain(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                     double* forces);
namespace avx2 {
void pullForcesAvx2(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                    double* forces);
}
namespace avx512 {
void pullForcesAvx512(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                      double* forces);
}
const simd::KernelTable<PullForcesEntry>& pullForcesTable();

}  // namespace attractor_pull
