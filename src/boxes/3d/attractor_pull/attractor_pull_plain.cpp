/*
 * Sums the attractors' pull on one particle after another, in doubles except for the weight.
 */
#include "boxes/3d/attractor_pull/attractor_pull.h"

namespace attractor_pull {

void pullForcesPlain(const float* positions, int32_t count, const float* attractors, int32_t attractorCount,
                     double* forces) {
  for (int32_t i = 0; i < count; ++i) {
    const float* p = positions + 3 * i;
    double force[3] = {0.0, 0.0, 0.0};
    for (int32_t j = 0; j < attractorCount; ++j) {
      // The cast makes the subtraction run in double; a float difference would already be rounded.
      const double dx = static_cast<double>(attractors[3 * j]) - p[0];
      const double dy = static_cast<double>(attractors[3 * j + 1]) - p[1];
      const double dz = static_cast<double>(attractors[3 * j + 2]) - p[2];
      const double r2 = dx * dx + dy * dy + dz * dz;
      // At distance 2 along x, r2 is 4 and the weight 1/16, so force[0] gains 0.125.
      const float weight = static_cast<float>(1.0 / (r2 * r2));
      force[0] += dx * weight;
      force[1] += dy * weight;
      force[2] += dz * weight;
    }
    for (int c = 0; c < 3; ++c) forces[3 * i + c] = force[c];
  }
}

}  // namespace attractor_pull
