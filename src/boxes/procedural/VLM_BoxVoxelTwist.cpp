#include "boxes/procedural/VLM_BoxVoxelTwist.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/messages.h"
#include "boxes/procedural/height_map.h"
#include "boxes/procedural/twist_spans/twist_spans_setup.h"
#include "math/correctly_rounded.h"
#include "math/fixed_point.h"
#include "math/vector_trig/vector_trig.h"
#include "raster/VLM_Surface.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

namespace {

// 1 / 6.383: the cosine table spans 6.383 radians, deliberately not 2 pi.
constexpr double kTableScale = 0.15666614444618518;
// The double nearest 1 / 3.1415: the texture goes twice around the column.
constexpr double kTurnsPerRadian = 0.31831927423205475;

// The sweeps run from the back of the column to its front on each side.
constexpr float kLeftStart = 3.665083408355713f;
constexpr float kLeftFirstStep = 3.6250834465026855f;
constexpr double kLeftEnd = 1.5307500008940698;
constexpr float kRightStart = -0.5235833525657654f;
constexpr double kRightEnd = 1.6107499991059304;
constexpr float kAngleStep = 0.04f;

static_assert(static_cast<double>(kLeftStart) == 3.665083408355713);
static_assert(static_cast<double>(kLeftFirstStep) == 3.6250834465026855);
static_assert(static_cast<double>(kRightStart) == -0.5235833525657654);

int32_t wrapIndex(int32_t row, int32_t col) { return (row & 255) * 256 + (col & 255); }

using twist_spans::litTexel;
using twist_spans::sampleLight;

}  // namespace

int32_t VLM_BoxVoxelTwist::init(const std::string& params) {
  height_ = loadHeightMapOfBox(params, kMapSize);
  buildTables();
  return 0;
}

void VLM_BoxVoxelTwist::useHeightMap(std::vector<uint8_t> heights) {
  height_ = std::move(heights);
  height_.resize(static_cast<size_t>(kMapSize) * kMapSize, 0);
  buildTables();
}

int32_t VLM_BoxVoxelTwist::cosineIndex(double a) { return truncateToInt32(a * 65536.0 * kTableScale) & 0xFFFF; }

void VLM_BoxVoxelTwist::buildTables() {
  if (height_.empty()) height_.assign(static_cast<size_t>(kMapSize) * kMapSize, 0);
  buildNormals();
  cosine_.resize(kCosineEntries);
  for (int32_t i = 0; i < kCosineEntries; ++i) {
    cosine_[static_cast<size_t>(i)] = static_cast<float>(correctly_rounded::cos(i * 6.383 * 1.52587890625e-5));
  }
  left_.clear();
  left_.push_back(sweepAngle(kLeftStart));
  for (float phi = kLeftFirstStep; phi > kLeftEnd; phi -= kAngleStep) left_.push_back(sweepAngle(phi));
  right_.clear();
  right_.push_back(sweepAngle(kRightStart));
  for (float phi = kRightStart + kAngleStep; phi < kRightEnd; phi += kAngleStep) right_.push_back(sweepAngle(phi));
}

void VLM_BoxVoxelTwist::buildNormals() {
  const size_t texels = static_cast<size_t>(kMapSize) * kMapSize;
  // One spare float after the last normal: the fast frame loads a normal
  // as four floats.
  normals_.assign(texels * 3 + 1, 0.0f);
  for (int32_t row = 0; row < kMapSize; ++row) {
    for (int32_t col = 0; col < kMapSize; ++col) {
      const double dx = height_[wrapIndex(row, col - 1)] - height_[wrapIndex(row, col + 1)];
      const double dy = height_[wrapIndex(row + 1, col)] - height_[wrapIndex(row - 1, col)];
      const double inv = 1.0 / std::sqrt(dx * dx + dy * dy + 100.0);
      float* n = &normals_[static_cast<size_t>(wrapIndex(row, col)) * 3];
      n[0] = static_cast<float>(-dx * inv);
      n[1] = static_cast<float>(-dy * inv);
      n[2] = static_cast<float>(10.0 * inv);
    }
  }
  // Six smoothing steps, each reading only its source map.
  std::vector<float> temporary(texels * 3);
  const double sixth = static_cast<double>(1.0f / 6.0f);
  const auto smooth = [sixth](const std::vector<float>& source, std::vector<float>& target) {
    for (int32_t row = 0; row < kMapSize; ++row) {
      for (int32_t col = 0; col < kMapSize; ++col) {
        const float* c = &source[static_cast<size_t>(wrapIndex(row, col)) * 3];
        const float* l = &source[static_cast<size_t>(wrapIndex(row, col - 1)) * 3];
        const float* r = &source[static_cast<size_t>(wrapIndex(row, col + 1)) * 3];
        const float* u = &source[static_cast<size_t>(wrapIndex(row - 1, col)) * 3];
        const float* d = &source[static_cast<size_t>(wrapIndex(row + 1, col)) * 3];
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = (2.0 * c[k] + l[k] + r[k] + u[k] + d[k]) * sixth;
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        float* out = &target[static_cast<size_t>(wrapIndex(row, col)) * 3];
        // z stays positive through smoothing, so length is never 0; the
        // guard only keeps a degenerate map from producing NaN.
        for (int k = 0; k < 3; ++k) out[k] = length > 0.0 ? static_cast<float>(v[k] / length) : c[k];
      }
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    smooth(normals_, temporary);
    smooth(temporary, normals_);
  }
}

VLM_BoxVoxelTwist::SweepAngle VLM_BoxVoxelTwist::sweepAngle(float phi) const {
  SweepAngle angle;
  angle.phi = phi;
  angle.cosine = cosine_.empty() ? 0.0f : cosine_[static_cast<size_t>(cosineIndex(phi))];
  angle.uOffset = truncateToInt32(256.0 * phi * kTurnsPerRadian);
  // The light direction turns with the sample: cosine and sine of phi - pi/2
  // (1.57075, slightly short of pi/2), the sine a quarter table earlier.
  const int32_t m = truncateToInt32((phi - 1.57075) * 65536.0 * kTableScale);
  if (!cosine_.empty()) {
    angle.lightCos = cosine_[static_cast<size_t>(m & 0xFFFF)];
    angle.lightSin = cosine_[static_cast<size_t>(wrapSub(m, 16384) & 0xFFFF)];
  }
  return angle;
}

VLM_BoxVoxelTwist::Sample VLM_BoxVoxelTwist::sampleColumn(const SweepAngle& angle, int32_t i, double g, int32_t ro,
                                                          int32_t scroll) const {
  Sample sample;
  sample.rowBase = (ro & 255) * 256;
  sample.u = wrapAdd(scroll, angle.uOffset);
  const int32_t idx = sample.rowBase + (sample.u & 255);
  // Radius 64 .. 127.75 before the width factor, centred on column 256.
  const double radius = 0.25 * height_[static_cast<size_t>(idx)] + 64.0;
  sample.x = std::clamp(truncateToInt32(g * angle.cosine * radius + 256.0), 0, 511);

  sample.light = sampleLight(normalAt(idx), angle.lightCos, angle.lightSin, sample.x, i);
  return sample;
}

void VLM_BoxVoxelTwist::drawSpan(VLM_Surface& out, const uint32_t* texture, int32_t i, const Sample& a,
                                 const Sample& b) {
  if (a.x == b.x) return;
  const Sample& left = a.x < b.x ? a : b;
  const Sample& right = a.x < b.x ? b : a;
  twist_spans::drawSpanPlain(&out.at(0, i), texture, a.rowBase, left.x, left.u, left.light, right.x, right.u,
                             right.light);
}

void VLM_BoxVoxelTwist::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  if (cosine_.empty()) return;  // init never ran
  const float t = valueOf(functions, 0);
  valueOf(functions, 1);  // read every frame, shapes nothing
  render(out, inputs[0]->pixels, t);
}

VLM_BoxVoxelTwist::FrameShape VLM_BoxVoxelTwist::frameShape(float t) {
  const double td = t;
  FrameShape shape;
  shape.s = static_cast<float>(correctly_rounded::sin(td) * 0.6 + 1.0);
  shape.q = static_cast<float>(128.0 / shape.s);
  shape.p80 = static_cast<float>(80.0 * td);
  shape.p200 = static_cast<float>(200.0 * td);
  shape.scroll = truncateToInt32(200.0 * td) & 255;
  return shape;
}

// A slow vertical wave makes the column bulge.
double VLM_BoxVoxelTwist::rowWaveAngle(const FrameShape& shape, int32_t i) { return (0.3 * i + shape.p80) * 0.05; }

double VLM_BoxVoxelTwist::rowWidth(const FrameShape& shape, double waveSine) {
  return static_cast<float>((waveSine * 0.3 + 1.0) * shape.s);
}

int32_t VLM_BoxVoxelTwist::rowTexture(const FrameShape& shape, int32_t i) {
  return truncateToInt32(i / static_cast<double>(shape.s) - shape.q + shape.p200);
}

void VLM_BoxVoxelTwist::renderPlain(VLM_Surface& out, const uint32_t* texture, float t) const {
  const FrameShape shape = frameShape(t);
  for (int32_t i = 0; i < 256; ++i) {
    const double g = rowWidth(shape, correctly_rounded::sin(rowWaveAngle(shape, i)));
    const int32_t ro = rowTexture(shape, i);
    for (const std::vector<SweepAngle>* sweep : {&left_, &right_}) {
      Sample a = sampleColumn((*sweep)[0], i, g, ro, shape.scroll);
      for (size_t k = 1; k < sweep->size(); ++k) {
        const Sample b = sampleColumn((*sweep)[k], i, g, ro, shape.scroll);
        drawSpan(out, texture, i, a, b);
        a = b;
      }
    }
  }
}

void VLM_BoxVoxelTwist::render(VLM_Surface& out, const uint32_t* texture, float t, twist_spans::DrawTwistRowsEntry rows) const {
  // Spans are placed four at a time, reading up to three samples past the
  // last.
  if (left_.size() + right_.size() + 3 > static_cast<size_t>(twist_spans::kMaxSamples)) {
    renderPlain(out, texture, t);  // sweeps longer than the fast frame holds
    return;
  }
  // A texture that is the output itself (or part of it) is read as the
  // plain loop reads it, between its writes, hidden pixels included.
  if (out.sharesPixelsWith(texture, int64_t{kMapSize} * kMapSize)) {
    renderPlain(out, texture, t);
    return;
  }
  const FrameShape shape = frameShape(t);
  twist_spans::FrameAngles angles;
  for (const std::vector<SweepAngle>* sweep : {&left_, &right_}) {
    if (sweep == &right_) angles.rightStart = angles.count;
    for (const SweepAngle& angle : *sweep) {
      const int32_t k = angles.count++;
      angles.cosine[k] = angle.cosine;
      angles.lightCos[k] = angle.lightCos;
      angles.lightSin[k] = angle.lightSin;
      angles.u[k] = wrapAdd(shape.scroll, angle.uOffset);
      angles.column[k] = angles.u[k] & 255;
    }
  }
  // The rows' sines in one call: the same doubles, through the vector path.
  double waveAngles[256];
  double waveSines[256];
  for (int32_t i = 0; i < 256; ++i) waveAngles[i] = rowWaveAngle(shape, i);
  vector_trig::sines(waveAngles, waveSines, 256);
  double widths[256];
  int32_t textureRows[256];
  for (int32_t i = 0; i < 256; ++i) {
    widths[i] = rowWidth(shape, waveSines[i]);
    textureRows[i] = rowTexture(shape, i);
  }
  const twist_spans::TwistTables tables{height_.data(), normals_.data()};
  rows(tables, angles, widths, textureRows, out.pixels, texture);
}
