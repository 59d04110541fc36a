#include "boxes/3d/VLM_BoxParticules.h"

#include <cmath>

#include "boxes/3d/particle_count.h"
#include "math/correctly_rounded.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

// 1/32767 in single precision: maps a random number to 0..1.
constexpr float kUnit = 1.0f / 32767.0f;
constexpr double kStartSpeed = 0.4;
constexpr double kPushTurn = 0.2;
// Dividing by 0.7 times the speed sets every speed to 1 / 0.7 pixels per frame.
constexpr double kSpeedDivisor = 0.7;

// The largest flat swarm that moves in about 30 ms a frame.
constexpr int32_t kSwarmCountWithinAFrame = 4000;

// Zero, infinite or undefined: the direction it would give is meaningless.
bool usableLength(double length) { return length > 0.0 && std::isfinite(length); }

}  // namespace

int32_t VLM_BoxParticules::init(const std::string& params) {
  count_ = parseParticleCount(params);
  // Every particle pushes every other one: n x n pairs a frame, measured at
  // 0.46 s a frame for 16 000 particles.
  if (count_ > kSwarmCountWithinAFrame) {
    const double milliseconds = 460.0 * (static_cast<double>(count_) / 16000.0) * (static_cast<double>(count_) / 16000.0);
    reportProblem(Severity::Warning,
                  formatMessage("%d particles: every particle pushes every other one, %.0f million pairs a frame, "
                                "about %.0f ms a frame here (16000 take 0.46 s); %d or fewer keep it under 30 ms",
                                count_, static_cast<double>(count_) * count_ / 1e6, milliseconds,
                                kSwarmCountWithinAFrame));
  }
  x_.assign(count_, 0.0f);
  y_.assign(count_, 0.0f);
  vx_.assign(count_, 0.0f);
  vy_.assign(count_, 0.0f);
  for (int32_t i = 0; i < count_; ++i) {
    x_[i] = static_cast<float>(nextRandom() % 512);
    y_[i] = static_cast<float>(nextRandom() % 200);
    const float a = static_cast<float>(nextRandom() * static_cast<double>(kUnit) - 0.5);
    const float b = static_cast<float>(nextRandom() * static_cast<double>(kUnit) - 0.5);
    const double length = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
    vx_[i] = static_cast<float>(a / length * kStartSpeed);
    vy_[i] = static_cast<float>(b / length * kStartSpeed);
  }
  return 0;
}

void VLM_BoxParticules::placeParticle(int32_t i, float x, float y, float vx, float vy) {
  x_[i] = x;
  y_[i] = y;
  vx_[i] = vx;
  vy_[i] = vy;
}

float VLM_BoxParticules::wrapCoordinate(float value, int32_t half, int32_t extent) {
  const int32_t last = extent + half - 1;
  if (value < static_cast<float>(-half)) value = static_cast<float>(last);
  if (value > static_cast<float>(last)) value = static_cast<float>(-half);
  return value;
}

void VLM_BoxParticules::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  move(out, functions, inputs, true);
}

void VLM_BoxParticules::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  move(out, functions, inputs, false);
}

void VLM_BoxParticules::move(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs, bool draw) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const float amplitude = valueOf(functions, 1);
  const float phase = valueOf(functions, 0);
  const VLM_Surface& sprite = *inputs[0];
  const int32_t halfWidth = sprite.width / 2;
  const int32_t halfHeight = sprite.height / 2;

  float* x = x_.data();
  float* y = y_.data();
  float* vx = vx_.data();
  float* vy = vy_.data();
  for (int32_t i = 0; i < count_; ++i) {
    // Push away from every other particle by 1 / r^3. Particles before i
    // have already moved in this frame and push from their new places.
    double pushX = 0.0;
    double pushY = 0.0;
    bool coincident = false;
    for (int32_t j = 0; j < count_; ++j) {
      if (j == i) continue;
      const double dx = static_cast<double>(x[i]) - x[j];
      const double dy = static_cast<double>(y[i]) - y[j];
      const double r2 = dx * dx + dy * dy;
      if (r2 == 0.0) {
        coincident = true;
        break;
      }
      const double weight = 1.0 / (r2 * r2);
      pushX += dx * weight;
      pushY += dy * weight;
    }
    // The push turns the velocity by a fixed amount whatever its strength;
    // with no direction (alone, cancelling pushes, a twin on the same spot)
    // the velocity is left as it is.
    const double pushLength = std::sqrt(pushX * pushX + pushY * pushY);
    if (!coincident && usableLength(pushLength)) {
      vx[i] = static_cast<float>(vx[i] + kPushTurn * pushX / pushLength);
      vy[i] = static_cast<float>(vy[i] + kPushTurn * pushY / pushLength);
    }
    const double speed = kSpeedDivisor * std::sqrt(static_cast<double>(vx[i]) * vx[i] + static_cast<double>(vy[i]) * vy[i]);
    if (usableLength(speed)) {
      vx[i] = static_cast<float>(vx[i] / speed);
      vy[i] = static_cast<float>(vy[i] / speed);
    }
    x[i] = wrapCoordinate(static_cast<float>(static_cast<double>(x[i]) + vx[i]), halfWidth, out.width);
    y[i] = wrapCoordinate(static_cast<float>(static_cast<double>(y[i]) + vy[i]), halfHeight, out.height);

    if (!draw) continue;
    // Each particle pulses with its own phase offset of i radians.
    const float zoom = static_cast<float>(amplitude * (correctly_rounded::sin(static_cast<double>(phase) + i) + 1.1));
    out.zoomAdd(sprite, truncateToInt32(x[i]), truncateToInt32(y[i]), zoom);
  }
}
