#include "boxes/3d/VLM_Box_Explosion.h"

#include <algorithm>
#include <cmath>

#include "boxes/3d/piece_turning/piece_turning.h"
#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "math/correctly_rounded.h"
#include "math/fixed_point.h"
#include "math/vector_trig/vector_trig.h"
#include "raster/VLM_Surface.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

constexpr float kOneThird = 0.33333334f;
// 6 / 32767 in single precision: spreads a random draw over 0 .. 6.
constexpr float kSixOverRandomRange = 0.00018311106f;
// piece_turning takes the pieces eight at a time.
static_assert(VLM_Box_Explosion::kPieces % 8 == 0);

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
  for (int32_t k = kPieces - 1; k >= 0; --k) {
    if (takeProjectedPiece(order_[k], visible_[visible])) ++visible;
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
    const float falloff = static_cast<float>(correctly_rounded::exp(-(reach * reach)));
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
  // The correctly rounded double cosines and sines, rounded to floats, for
  // all pieces.
  vector_trig::cosinesToFloats(angleValues_.data(), angleCosines_.data(), kPieces * 3);
  vector_trig::sinesToFloats(angleValues_.data(), angleSines_.data(), kPieces * 3);
  piece_turning::turnPieces(angleCosines_.data(), angleSines_.data(), wholeLanes_.data(), positionLanes_.data(),
                            kPieces, screenLanes_.data(), drawable_.data());
}

// The piece's screen corners and texel coordinates, or false when it is
// not drawn (a corner within 10 units of the eye or outside the guard band).
bool VLM_Box_Explosion::takeProjectedPiece(int32_t piece, TexturedCorners& triangle) const {
  if (drawable_[piece] == 0) return false;
  const float* screen = screenLanes_.data() + piece;
  const ImageCorner* t = &imageCorners_[piece * 3];
  triangle = {screen[0],           screen[kPieces],     screen[2 * kPieces], screen[3 * kPieces],
              screen[4 * kPieces], screen[5 * kPieces], t[0].u,              t[0].v,
              t[1].u,              t[1].v,              t[2].u,              t[2].v};
  return true;
}
