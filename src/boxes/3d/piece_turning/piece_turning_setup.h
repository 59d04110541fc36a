#pragma once
// What the tiers of piece_turning share: the band the corners must lie in,
// and a piece turned one corner at a time. Compiled for no particular
// level; the level files include it before their level region.

#include <cstdint>

namespace piece_turning {

// Pieces nearer than this to the eye are no longer drawn.
constexpr float kNearestDepth = 10.0f;

// Corners must lie strictly inside this band around the frame.
constexpr float kGuardTopLeft = -150.0f;
constexpr float kGuardRight = 662.0f;
constexpr float kGuardBottom = 406.0f;

inline bool insideGuardBand(float x, float y) {
  return x > kGuardTopLeft && x < kGuardRight && y > kGuardTopLeft && y < kGuardBottom;
}

// Piece p's corners turned and moved to its place: turned[corner][axis].
inline void turnPiece(const float* cosines, const float* sines, const float* whole, const float* positions,
                      int32_t count, int32_t p, float (&turned)[3][3]) {
  const float ca = cosines[p];
  const float sa = sines[p];
  const float cb = cosines[count + p];
  const float sb = sines[count + p];
  const float cg = cosines[2 * count + p];
  const float sg = sines[2 * count + p];
  // Used exactly as written, although the rows are not orthogonal: the
  // pieces shear a little as they turn.
  const float m[3][3] = {
      {cg * cb, -sg * cb, sb},
      {sg * ca - cg * sb * sa, sg * sb * sa + cg * ca, -cb * sa},
      {cg * sb * ca + sg * sa, cg * sa - sg * sb * ca, cb * ca},
  };
  const float pos[3] = {positions[p], positions[count + p], positions[2 * count + p]};
  for (int32_t k = 0; k < 3; ++k) {
    const float x = whole[(3 * k) * count + p];
    const float y = whole[(3 * k + 1) * count + p];
    const float z = whole[(3 * k + 2) * count + p];
    for (int32_t row = 0; row < 3; ++row) turned[k][row] = m[row][0] * x + m[row][1] * y + m[row][2] * z + pos[row];
  }
}

}  // namespace piece_turning
