// The plain tier of piece_turning: one piece and one corner at a time.

#include <cstdint>

#include "boxes/3d/piece_turning/piece_turning.h"
#include "boxes/3d/piece_turning/piece_turning_setup.h"

namespace piece_turning {

void turnPiecesPlain(const float* cosines, const float* sines, const float* whole, const float* positions,
                     int32_t count, float* screen, uint8_t* drawable) {
  for (int32_t p = 0; p < count; ++p) {
    float turned[3][3];
    turnPiece(cosines, sines, whole, positions, count, p, turned);
    bool drawn = true;
    for (int32_t k = 0; k < 3; ++k) {
      const float x = turned[k][0];
      const float y = turned[k][1];
      const float z = turned[k][2];
      // Screen y grows downward with world y here, unlike the object box.
      const float sx = x * 256.0f / z + 256.0f;
      const float sy = y * 256.0f / z + 128.0f;
      screen[(2 * k) * count + p] = sx;
      screen[(2 * k + 1) * count + p] = sy;
      // Ordered comparisons: a corner that is not a number fails them.
      drawn = drawn && z > kNearestDepth && insideGuardBand(sx, sy);
    }
    drawable[p] = drawn ? 1 : 0;
  }
}

}  // namespace piece_turning
