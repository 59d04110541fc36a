#include "boxes/3d/VLM_Box_Explosion.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMOR_EXPLOSION_AVX2 1
#endif

#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "raster/VLM_Surface.h"
#include "simd/cpu_features.h"
#include "raster/fixed_point.h"
#include "raster/libm_trig.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

constexpr float kOneThird = 0.33333334f;
// 6 / 32767 in single precision: spreads a random draw over 0 .. 6.
constexpr float kSixOverRandomRange = 0.00018311106f;
// Pieces nearer than this to the eye are no longer drawn.
constexpr float kNearestDepth = 10.0f;

// Corners must lie strictly inside this band around the frame.
constexpr float kGuardTopLeft = -150.0f;
constexpr float kGuardRight = 662.0f;
constexpr float kGuardBottom = 406.0f;

inline bool insideGuardBand(float x, float y) {
  return x > kGuardTopLeft && x < kGuardRight && y > kGuardTopLeft && y < kGuardBottom;
}

#if defined(VELMOR_EXPLOSION_AVX2)
constexpr int32_t kPieceCount = VLM_Box_Explosion::kPieces;
static_assert(kPieceCount % 8 == 0);

// The turning loop of placePieces for eight pieces at a time: the same
// products and sums in the same order, lane by lane; then projectPiece's
// projection and tests of the turned corners, still in the lanes.
__attribute__((target("avx2"))) void turnPiecesAvx2(const float* cosines, const float* sines, const float* whole,
                                                    const float* positions, float* screen, uint8_t* drawable) {
  const __m256 sign = _mm256_set1_ps(-0.0f);
  for (int32_t p = 0; p < kPieceCount; p += 8) {
    const __m256 ca = _mm256_loadu_ps(cosines + p);
    const __m256 sa = _mm256_loadu_ps(sines + p);
    const __m256 cb = _mm256_loadu_ps(cosines + kPieceCount + p);
    const __m256 sb = _mm256_loadu_ps(sines + kPieceCount + p);
    const __m256 cg = _mm256_loadu_ps(cosines + 2 * kPieceCount + p);
    const __m256 sg = _mm256_loadu_ps(sines + 2 * kPieceCount + p);
    const __m256 cgsb = _mm256_mul_ps(cg, sb);
    const __m256 sgsb = _mm256_mul_ps(sg, sb);
    const __m256 m[3][3] = {
        {_mm256_mul_ps(cg, cb), _mm256_mul_ps(_mm256_xor_ps(sg, sign), cb), sb},
        {_mm256_sub_ps(_mm256_mul_ps(sg, ca), _mm256_mul_ps(cgsb, sa)),
         _mm256_add_ps(_mm256_mul_ps(sgsb, sa), _mm256_mul_ps(cg, ca)), _mm256_mul_ps(_mm256_xor_ps(cb, sign), sa)},
        {_mm256_add_ps(_mm256_mul_ps(cgsb, ca), _mm256_mul_ps(sg, sa)),
         _mm256_sub_ps(_mm256_mul_ps(cg, sa), _mm256_mul_ps(sgsb, ca)), _mm256_mul_ps(cb, ca)},
    };
    const __m256 position[3] = {_mm256_loadu_ps(positions + p), _mm256_loadu_ps(positions + kPieceCount + p),
                                _mm256_loadu_ps(positions + 2 * kPieceCount + p)};
    __m256 drawn = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    for (int32_t k = 0; k < 3; ++k) {
      const __m256 x = _mm256_loadu_ps(whole + (3 * k) * kPieceCount + p);
      const __m256 y = _mm256_loadu_ps(whole + (3 * k + 1) * kPieceCount + p);
      const __m256 z = _mm256_loadu_ps(whole + (3 * k + 2) * kPieceCount + p);
      __m256 turned[3];
      for (int32_t row = 0; row < 3; ++row) {
        turned[row] = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[row][0], x), _mm256_mul_ps(m[row][1], y)),
                          _mm256_mul_ps(m[row][2], z)),
            position[row]);
      }
      // Screen y grows downward with world y here, unlike the object box.
      const __m256 scale = _mm256_set1_ps(256.0f);
      const __m256 screenX =
          _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(turned[0], scale), turned[2]), _mm256_set1_ps(256.0f));
      const __m256 screenY =
          _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(turned[1], scale), turned[2]), _mm256_set1_ps(128.0f));
      _mm256_storeu_ps(screen + (2 * k) * kPieceCount + p, screenX);
      _mm256_storeu_ps(screen + (2 * k + 1) * kPieceCount + p, screenY);
      // Ordered comparisons: a corner that is not a number fails them, as
      // in projectPiece.
      const __m256 nearest = _mm256_cmp_ps(turned[2], _mm256_set1_ps(kNearestDepth), _CMP_GT_OQ);
      const __m256 inside = _mm256_and_ps(
          _mm256_and_ps(_mm256_cmp_ps(screenX, _mm256_set1_ps(kGuardTopLeft), _CMP_GT_OQ),
                        _mm256_cmp_ps(screenX, _mm256_set1_ps(kGuardRight), _CMP_LT_OQ)),
          _mm256_and_ps(_mm256_cmp_ps(screenY, _mm256_set1_ps(kGuardTopLeft), _CMP_GT_OQ),
                        _mm256_cmp_ps(screenY, _mm256_set1_ps(kGuardBottom), _CMP_LT_OQ)));
      drawn = _mm256_and_ps(drawn, _mm256_and_ps(nearest, inside));
    }
    const int lanes = _mm256_movemask_ps(drawn);
    for (int32_t j = 0; j < 8; ++j) drawable[p + j] = static_cast<uint8_t>((lanes >> j) & 1);
  }
}
#endif

}  // namespace

void VLM_Box_Explosion::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const VLM_Surface& image = *inputs[0];

  const float clock = valueOf(functions, 0);
  if (!started_) blast(image, clock);
  placePieces(2.0f * (clock - blastTime_));
  if (!takeOrderByAcceleration()) sortKeysWithOrder(depthKeys_.data(), order_.data(), kPieces);
  // Painter's order: farthest first.
  int32_t visible = 0;
  if (projected_) {
    for (int32_t k = kPieces - 1; k >= 0; --k) {
      if (takeProjectedPiece(order_[k], visible_[visible])) ++visible;
    }
  } else {
    for (int32_t k = kPieces - 1; k >= 0; --k) {
      if (projectPiece(order_[k], visible_[visible])) ++visible;
    }
  }
  fillTexturedTrianglesWide(image, out, visible_.data(), visible);
}

void VLM_Box_Explosion::blast(const VLM_Surface& image, float clock) {
  started_ = true;
  blastTime_ = clock;
  imageCorners_.assign(kPieces * 3, ImageCorner{0.0f, 0.0f});
  startPosition_.assign(kPieces, Vec3{});
  localCorners_.assign(kPieces * 3, Vec3{});
  wholeLanes_.assign(kPieces * 9, 0.0f);
  positionLanes_.assign(kPieces * 3, 0.0f);
  spin_.assign(kPieces, Vec3{});
  acceleration_.assign(kPieces, Vec3{});
  corners_.assign(kPieces * 3, Vec3{});
  screenLanes_.assign(kPieces * 6, 0.0f);
  drawable_.assign(kPieces, 0);
  angleValues_.assign(kPieces * 3, 0.0);
  angleCosines_.assign(kPieces * 3, 0.0f);
  angleSines_.assign(kPieces * 3, 0.0f);
  depthKeys_.assign(kPieces, 0.0f);
  order_.assign(kPieces, 0);
  visible_.assign(kPieces, TexturedCorners{});

  const float width = static_cast<float>(image.width);
  const float height = static_cast<float>(image.height);
  const float cellWidth = width / static_cast<float>(kColumns);
  const float rowHeight = height / static_cast<float>(kRows);
  // Each of the 20 x 10 quads is split along its diagonal from bottom-left
  // to top-right into two pieces.
  for (int32_t i = 0; i < kRows; ++i) {
    for (int32_t q = 0; q < kColumns / 2; ++q) {
      const float xL = static_cast<float>(2 * q) * cellWidth;
      const float xR = static_cast<float>(2 * q + 2) * cellWidth;
      const float yT = static_cast<float>(i) * rowHeight;
      const float yB = static_cast<float>(i + 1) * rowHeight;
      ImageCorner* first = &imageCorners_[(kColumns * i + 2 * q) * 3];
      first[0] = {xL, yT};
      first[1] = {xL, yB};
      first[2] = {xR, yT};
      first[3] = {xR, yB};
      first[4] = {xR, yT};
      first[5] = {xL, yB};
    }
  }
  // Corners stay half a pixel inside the image.
  for (ImageCorner& c : imageCorners_) {
    if (c.u < 0.5f) c.u = 0.5f;
    if (c.u > width - 0.5f) c.u = width - 0.5f;
    if (c.v < 0.5f) c.v = 0.5f;
    if (c.v > height - 0.5f) c.v = height - 0.5f;
  }
  for (int32_t p = 0; p < kPieces; ++p) {
    const ImageCorner* c = &imageCorners_[p * 3];
    const float cx = (c[0].u + c[1].u + c[2].u) * kOneThird;
    const float cy = (c[0].v + c[1].v + c[2].v) * kOneThird;
    for (int32_t k = 0; k < 3; ++k) localCorners_[p * 3 + k] = {c[k].u - cx, c[k].v - cy, 0.0f};
    // The local offsets are cut to whole pixels before turning, which
    // leaves the one-pixel seams between pieces.
    for (int32_t k = 0; k < 3; ++k) {
      const Vec3& local = localCorners_[p * 3 + k];
      wholeLanes_[(3 * k) * kPieces + p] = static_cast<float>(truncateToInt32(local.x));
      wholeLanes_[(3 * k + 1) * kPieces + p] = static_cast<float>(truncateToInt32(local.y));
      wholeLanes_[(3 * k + 2) * kPieces + p] = static_cast<float>(truncateToInt32(local.z));
    }
    // At depth 256, with the focal length 256, a piece covers exactly its
    // place in the 512 x 256 image.
    startPosition_[p] = {cx - 256.0f, cy - 128.0f, 256.0f};
  }
  for (int32_t p = 0; p < kPieces; ++p) {
    const int32_t r1 = nextRandom();
    const int32_t r2 = nextRandom();
    const int32_t r3 = nextRandom();
    const int32_t r4 = nextRandom();
    const Vec3& s = startPosition_[p];
    const float d = std::sqrt(s.x * s.x + s.y * s.y);
    const double reach = static_cast<double>(d) / 128.0;
    const float falloff = static_cast<float>(std::exp(-(reach * reach)));
    spin_[p] = {static_cast<float>(r1 - 16383) * falloff / 32766.0f,
                static_cast<float>(r2 - 16383) * falloff / 32766.0f,
                static_cast<float>(r3 - 16383) * falloff / 32766.0f};
    acceleration_[p] = {0.0f, 0.0f, -(static_cast<float>(r4) * kSixOverRandomRange + 4.0f) * falloff};
  }
  byAcceleration_.resize(kPieces);
  keysByAcceleration_.assign(kPieces, 0.0f);
  for (int32_t p = 0; p < kPieces; ++p) byAcceleration_[p] = p;
  std::sort(byAcceleration_.begin(), byAcceleration_.end(),
            [this](int32_t a, int32_t b) { return acceleration_[a].z < acceleration_[b].z; });
}

// A piece's depth key is 256 + tau^2 * its z acceleration, which grows
// with the acceleration (a product with the same non-negative tau^2 and a
// sum with the same 256 never reverse an order). So the pieces taken by
// ascending acceleration have ascending keys; when no two keys are equal
// that is the one ascending order, the quicksort's too, and it is taken
// without sorting. Equal keys (the blast frame, where all are 256) or a key
// that is not a number leave the arrays as they are, for the quicksort.
bool VLM_Box_Explosion::takeOrderByAcceleration() {
  for (int32_t k = 0; k < kPieces; ++k) keysByAcceleration_[k] = depthKeys_[byAcceleration_[k]];
  for (int32_t k = 1; k < kPieces; ++k) {
    if (!(keysByAcceleration_[k - 1] < keysByAcceleration_[k])) return false;
  }
  std::copy(keysByAcceleration_.begin(), keysByAcceleration_.end(), depthKeys_.begin());
  std::copy(byAcceleration_.begin(), byAcceleration_.end(), order_.begin());
  return true;
}

void VLM_Box_Explosion::placePieces(float tau) {
  const float tau2 = tau * tau;
  for (int32_t p = 0; p < kPieces; ++p) {
    const Vec3& spin = spin_[p];
    const Vec3& accel = acceleration_[p];
    const Vec3& start = startPosition_[p];
    angleValues_[p] = static_cast<double>(tau2 * spin.x);
    angleValues_[kPieces + p] = static_cast<double>(tau2 * spin.y);
    angleValues_[2 * kPieces + p] = static_cast<double>(tau2 * spin.z);
    positionLanes_[p] = start.x + tau2 * accel.x;
    positionLanes_[kPieces + p] = start.y + tau2 * accel.y;
    positionLanes_[2 * kPieces + p] = start.z + tau2 * accel.z;
    depthKeys_[p] = positionLanes_[2 * kPieces + p];
    order_[p] = p;
  }
  // The library's double cosines and sines rounded to floats, for all
  // pieces.
  libm_trig::cosinesToFloats(angleValues_.data(), angleCosines_.data(), kPieces * 3);
  libm_trig::sinesToFloats(angleValues_.data(), angleSines_.data(), kPieces * 3);
#if defined(VELMOR_EXPLOSION_AVX2)
  projected_ = false;
  if (cpu_features::hasAvx2()) {
    turnPiecesAvx2(angleCosines_.data(), angleSines_.data(), wholeLanes_.data(), positionLanes_.data(),
                   screenLanes_.data(), drawable_.data());
    projected_ = true;
    return;
  }
#endif
  for (int32_t p = 0; p < kPieces; ++p) {
    const float ca = angleCosines_[p];
    const float sa = angleSines_[p];
    const float cb = angleCosines_[kPieces + p];
    const float sb = angleSines_[kPieces + p];
    const float cg = angleCosines_[2 * kPieces + p];
    const float sg = angleSines_[2 * kPieces + p];
    // Used exactly as written, although the rows are not orthogonal: the
    // pieces shear a little as they turn.
    const float m[3][3] = {
        {cg * cb, -sg * cb, sb},
        {sg * ca - cg * sb * sa, sg * sb * sa + cg * ca, -cb * sa},
        {cg * sb * ca + sg * sa, cg * sa - sg * sb * ca, cb * ca},
    };
    const Vec3 pos{positionLanes_[p], positionLanes_[kPieces + p], positionLanes_[2 * kPieces + p]};
    for (int32_t k = 0; k < 3; ++k) {
      const float x = wholeLanes_[(3 * k) * kPieces + p];
      const float y = wholeLanes_[(3 * k + 1) * kPieces + p];
      const float z = wholeLanes_[(3 * k + 2) * kPieces + p];
      corners_[p * 3 + k] = {m[0][0] * x + m[0][1] * y + m[0][2] * z + pos.x,
                             m[1][0] * x + m[1][1] * y + m[1][2] * z + pos.y,
                             m[2][0] * x + m[2][1] * y + m[2][2] * z + pos.z};
    }
  }
}

// The piece's screen corners and texel coordinates, or false when it is
// not drawn (a corner within 10 units of the eye or outside the guard band).
bool VLM_Box_Explosion::projectPiece(int32_t piece, TexturedCorners& triangle) const {
  const Vec3* c = &corners_[piece * 3];
  if (!(c[0].z > kNearestDepth) || !(c[1].z > kNearestDepth) || !(c[2].z > kNearestDepth)) return false;
  float sx[3];
  float sy[3];
#if defined(__SSE2__)
  // The three corners side by side (a fourth lane of no use, inside the
  // band): the same products, quotients and sums as one corner at a time.
  const __m128 x = _mm_setr_ps(c[0].x, c[1].x, c[2].x, 0.0f);
  const __m128 y = _mm_setr_ps(c[0].y, c[1].y, c[2].y, 0.0f);
  const __m128 z = _mm_setr_ps(c[0].z, c[1].z, c[2].z, 1.0f);
  const __m128 scale = _mm_set1_ps(256.0f);
  // Screen y grows downward with world y here, unlike the object box.
  const __m128 screenX = _mm_add_ps(_mm_div_ps(_mm_mul_ps(x, scale), z), _mm_set1_ps(256.0f));
  const __m128 screenY = _mm_add_ps(_mm_div_ps(_mm_mul_ps(y, scale), z), _mm_set1_ps(128.0f));
  const __m128 inside = _mm_and_ps(
      _mm_and_ps(_mm_cmpgt_ps(screenX, _mm_set1_ps(kGuardTopLeft)), _mm_cmplt_ps(screenX, _mm_set1_ps(kGuardRight))),
      _mm_and_ps(_mm_cmpgt_ps(screenY, _mm_set1_ps(kGuardTopLeft)), _mm_cmplt_ps(screenY, _mm_set1_ps(kGuardBottom))));
  if (_mm_movemask_ps(inside) != 0xF) return false;
  alignas(16) float xs[4];
  alignas(16) float ys[4];
  _mm_store_ps(xs, screenX);
  _mm_store_ps(ys, screenY);
  for (int32_t k = 0; k < 3; ++k) {
    sx[k] = xs[k];
    sy[k] = ys[k];
  }
#else
  for (int32_t k = 0; k < 3; ++k) {
    // Screen y grows downward with world y here, unlike the object box.
    sx[k] = c[k].x * 256.0f / c[k].z + 256.0f;
    sy[k] = c[k].y * 256.0f / c[k].z + 128.0f;
  }
  for (int32_t k = 0; k < 3; ++k) {
    if (!insideGuardBand(sx[k], sy[k])) return false;
  }
#endif
  const ImageCorner* t = &imageCorners_[piece * 3];
  triangle = {sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], t[0].u, t[0].v, t[1].u, t[1].v, t[2].u, t[2].v};
  return true;
}

// projectPiece's answer for a piece projected as it was turned.
bool VLM_Box_Explosion::takeProjectedPiece(int32_t piece, TexturedCorners& triangle) const {
  if (drawable_[piece] == 0) return false;
  const float* screen = screenLanes_.data() + piece;
  const ImageCorner* t = &imageCorners_[piece * 3];
  triangle = {screen[0],           screen[kPieces],     screen[2 * kPieces], screen[3 * kPieces],
              screen[4 * kPieces], screen[5 * kPieces], t[0].u,              t[0].v,
              t[1].u,              t[1].v,              t[2].u,              t[2].v};
  return true;
}
