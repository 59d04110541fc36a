#include "boxes/procedural/VLM_BoxVoxelTwist.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/messages.h"
#include "boxes/procedural/height_map.h"
#include "raster/VLM_Surface.h"
#include "raster/correctly_rounded.h"
#include "simd/cpu_features.h"
#include "raster/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMOR_VOXEL_TWIST_AVX2 1
#endif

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

// The light of a sample at column x of row i with normal n, for the light
// direction (c1, c2) of its angle.
inline int32_t sampleLight(const float* n, double c1, double c2, int32_t x, int32_t i) {
  const int32_t nA = truncateToInt32(-400.0 * (c1 * n[0] - c2 * n[2]));
  const int32_t nB = truncateToInt32(400.0 * (c1 * n[2] + c2 * n[0]));
  const int32_t nC = truncateToInt32(-400.0 * n[1]);
  const int32_t raw = wrapSub(wrapSub(wrapMul(-160, nB), wrapMul(nA, x - 256)), wrapMul(nC, i - 128));
  const int32_t quarter = arithmeticShiftRight(raw, 8);
  return quarter < 0 ? wrapNeg(quarter) : 0;
}

// Texel w under the 8.8 light lf. A light of 256 shows the texel unchanged;
// products wrap like the 32-bit multiply they stand for.
inline uint32_t litTexel(uint32_t w, int32_t lf) {
  const uint32_t scale = static_cast<uint32_t>(lf);
  const uint32_t red = std::min(255u, ((w >> 16) * scale) >> 16);
  const uint32_t green = std::min(255u, (((w >> 8) & 255u) * scale) >> 16);
  const uint32_t blue = std::min(255u, ((w & 255u) * scale) >> 16);
  return (red << 16) | (green << 8) | blue;
}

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
  const int32_t n = right.x - left.x;
  // 8.8 fixed point; the steps truncate toward zero.
  int32_t uf = wrapShiftLeft(left.u, 8);
  int32_t lf = wrapShiftLeft(left.light, 8);
  const int32_t du = wrapShiftLeft(wrapSub(right.u, left.u), 8) / n;
  const int32_t dl = wrapShiftLeft(wrapSub(right.light, left.light), 8) / n;
  uint32_t* pixel = &out.at(left.x, i);
  for (int32_t column = left.x; column < right.x; ++column, ++pixel) {
    *pixel = litTexel(texture[((arithmeticShiftRight(uf, 8) & 255) + a.rowBase) & 0xFFFF], lf);
    uf = wrapAdd(uf, du);
    lf = wrapAdd(lf, dl);
  }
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

double VLM_BoxVoxelTwist::rowWidth(const FrameShape& shape, int32_t i) {
  // A slow vertical wave makes the column bulge.
  return static_cast<float>((correctly_rounded::sin((0.3 * i + shape.p80) * 0.05) * 0.3 + 1.0) * shape.s);
}

int32_t VLM_BoxVoxelTwist::rowTexture(const FrameShape& shape, int32_t i) {
  return truncateToInt32(i / static_cast<double>(shape.s) - shape.q + shape.p200);
}

void VLM_BoxVoxelTwist::renderPlain(VLM_Surface& out, const uint32_t* texture, float t) const {
  const FrameShape shape = frameShape(t);
  for (int32_t i = 0; i < 256; ++i) {
    const double g = rowWidth(shape, i);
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

// In double precision the quotient is rounded once, by less than
// 2^31 * 2^-53 = 2^-22, while a quotient that is not an integer lies at
// least 1 / n >= 1 / 511 from the nearest one: the rounding can never reach
// or cross an integer, so truncating it gives the exact truncated quotient
// (and an integer quotient is exact already).
int32_t VLM_BoxVoxelTwist::divideBySpanWidth(int32_t numerator, int32_t n) {
  return truncateToInt32(static_cast<double>(numerator) / n);
}

namespace {

// The fast frame. Every row first places and lights all its samples and
// works out every span's steps, then walks the spans in reverse drawing
// order to find where each one shows, no later span overwriting it: there
// it spreads its texture column and light over a row of columns, and the
// row is then shaded in one pass over the columns the spans cover, so a
// hidden pixel is never computed. Pixel j of a span is uf + j * du (and
// lf + j * dl) in wrapped arithmetic, exactly what j steps of the plain
// loop add up to, so a span can start anywhere inside itself.
//
// What the later spans of a sweep cover is a single range: consecutive
// spans share a sample, so spans k + 1 .. last (joining samples k .. last)
// cover every column from the lowest to the highest of those samples,
// the highest excluded. Span k (samples k - 1 and k, sample k inside that
// range) therefore shows only where sample k - 1 extends the range, and the
// range grows by exactly that part. The right sweep is drawn after the left
// one, so the left sweep's parts also lose the right sweep's whole range.

// Room for the two sweeps, a multiple of four so that the samples can be
// placed four at a time; the entries past the last sample are harmless
// padding.
constexpr int32_t kMaxSamples = 128;

// The samples of a frame in drawing order (the left sweep, then the right
// one) with everything about them that does not depend on the row.
struct FrameAngles {
  int32_t count = 0;
  int32_t rightStart = 0;           // first sample of the right sweep
  double cosine[kMaxSamples] = {};  // table cosine of phi
  double lightCos[kMaxSamples] = {};  // light direction
  double lightSin[kMaxSamples] = {};
  int32_t u[kMaxSamples] = {};       // texture column, scroll included
  int32_t column[kMaxSamples] = {};  // u & 255: the sample's texel in its row
};

// The row a frame is drawing, with its samples once placed.
struct TwistRow {
  int32_t i;
  double g;
  int32_t rowBase;
  alignas(32) int32_t x[kMaxSamples];
  alignas(32) int32_t light[kMaxSamples];
  // Span k (joining samples k - 1 and k): its 8.8 texture column and light
  // at column c are origin + c * step, wrapped, where the plain loop steps
  // from its left sample.
  alignas(32) int32_t originU[kMaxSamples];
  alignas(32) int32_t stepU[kMaxSamples];
  alignas(32) int32_t originL[kMaxSamples];
  alignas(32) int32_t stepL[kMaxSamples];
  // Per column, the 8.8 texture column and light of the span that shows
  // there (eight spare columns let the last pixels be shaded eight at a
  // time).
  alignas(32) int32_t u[512 + 8];
  alignas(32) int32_t l[512 + 8];
};

// The box's tables; the normal map has a spare float after its last normal.
struct TwistTables {
  const uint8_t* height;
  const float* normals;
};

// The plain loops: samples one by one, pixels one by one.
struct PlainKernels {
  static void placeSamples(const TwistTables& tables, const FrameAngles& angles, TwistRow& row) {
    const uint8_t* heights = tables.height + row.rowBase;
    for (int32_t k = 0; k < angles.count; ++k) {
      const double radius = 0.25 * heights[angles.column[k]] + 64.0;
      row.x[k] = std::clamp(truncateToInt32(row.g * angles.cosine[k] * radius + 256.0), 0, 511);
      row.light[k] = sampleLight(tables.normals + static_cast<size_t>(row.rowBase + angles.column[k]) * 3,
                                 angles.lightCos[k], angles.lightSin[k], row.x[k], row.i);
    }
  }

  static void placeSpans(const FrameAngles& angles, TwistRow& row) {
    for (int32_t k = 1; k < angles.count; ++k) {
      const int32_t left = row.x[k - 1] < row.x[k] ? k - 1 : k;
      const int32_t right = 2 * k - 1 - left;
      // Equal columns make no span; any width will do for its unused steps.
      const int32_t n = std::max(row.x[right] - row.x[left], 1);
      const int32_t du =
          VLM_BoxVoxelTwist::divideBySpanWidth(wrapShiftLeft(wrapSub(angles.u[right], angles.u[left]), 8), n);
      const int32_t dl =
          VLM_BoxVoxelTwist::divideBySpanWidth(wrapShiftLeft(wrapSub(row.light[right], row.light[left]), 8), n);
      row.stepU[k] = du;
      row.stepL[k] = dl;
      row.originU[k] = wrapSub(wrapShiftLeft(angles.u[left], 8), wrapMul(row.x[left], du));
      row.originL[k] = wrapSub(wrapShiftLeft(row.light[left], 8), wrapMul(row.x[left], dl));
    }
  }

  // Columns first .. first + count - 1 take span k's texture column and
  // light.
  static void spread(TwistRow& row, int32_t k, int32_t first, int32_t count) {
    for (int32_t c = first; c < first + count; ++c) {
      row.u[c] = wrapAdd(row.originU[k], wrapMul(c, row.stepU[k]));
      row.l[c] = wrapAdd(row.originL[k], wrapMul(c, row.stepL[k]));
    }
  }

  // Pixels first .. end - 1 of the output row from the spread columns.
  static void shade(uint32_t* line, const uint32_t* texture, const TwistRow& row, int32_t first, int32_t end) {
    for (int32_t c = first; c < end; ++c) {
      line[c] = litTexel(texture[((arithmeticShiftRight(row.u[c], 8) & 255) + row.rowBase) & 0xFFFF], row.l[c]);
    }
  }
};

#if defined(VELMOR_VOXEL_TWIST_AVX2)
struct Avx2Kernels {
  // Four samples at a time, with the very double operations of the plain
  // loop in the same order (each lane rounds as the scalar would).
  __attribute__((target("avx2"))) static inline void placeSamples(const TwistTables& tables,
                                                                  const FrameAngles& angles, TwistRow& row) {
    const __m256d g = _mm256_set1_pd(row.g);
    const __m128i across = _mm_set1_epi32(row.i - 128);
    const uint8_t* heights = tables.height + row.rowBase;
    const float* normals = tables.normals + static_cast<size_t>(row.rowBase) * 3;
    for (int32_t k = 0; k < angles.count; k += 4) {
      const int32_t* column = angles.column + k;
      const __m128i height = _mm_setr_epi32(heights[column[0]], heights[column[1]], heights[column[2]], heights[column[3]]);
      const __m256d radius =
          _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.25), _mm256_cvtepi32_pd(height)), _mm256_set1_pd(64.0));
      const __m256d gc = _mm256_mul_pd(g, _mm256_loadu_pd(angles.cosine + k));
      const __m128i placed =
          _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(gc, radius), _mm256_set1_pd(256.0)));
      const __m128i x = _mm_min_epi32(_mm_max_epi32(placed, _mm_setzero_si128()), _mm_set1_epi32(511));
      _mm_store_si128(reinterpret_cast<__m128i*>(row.x + k), x);

      // Four normals (x, y, z and one float beyond) turned into x, y and z
      // of the four samples.
      __m128 n0f = _mm_loadu_ps(normals + column[0] * 3);
      __m128 n1f = _mm_loadu_ps(normals + column[1] * 3);
      __m128 n2f = _mm_loadu_ps(normals + column[2] * 3);
      __m128 spare = _mm_loadu_ps(normals + column[3] * 3);
      _MM_TRANSPOSE4_PS(n0f, n1f, n2f, spare);
      const __m256d n0 = _mm256_cvtps_pd(n0f);
      const __m256d n1 = _mm256_cvtps_pd(n1f);
      const __m256d n2 = _mm256_cvtps_pd(n2f);
      const __m256d c1 = _mm256_loadu_pd(angles.lightCos + k);
      const __m256d c2 = _mm256_loadu_pd(angles.lightSin + k);
      const __m128i nA = _mm256_cvttpd_epi32(
          _mm256_mul_pd(_mm256_set1_pd(-400.0), _mm256_sub_pd(_mm256_mul_pd(c1, n0), _mm256_mul_pd(c2, n2))));
      const __m128i nB = _mm256_cvttpd_epi32(
          _mm256_mul_pd(_mm256_set1_pd(400.0), _mm256_add_pd(_mm256_mul_pd(c1, n2), _mm256_mul_pd(c2, n0))));
      const __m128i nC = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_set1_pd(-400.0), n1));
      const __m128i raw = _mm_sub_epi32(
          _mm_sub_epi32(_mm_mullo_epi32(_mm_set1_epi32(-160), nB),
                        _mm_mullo_epi32(nA, _mm_sub_epi32(x, _mm_set1_epi32(256)))),
          _mm_mullo_epi32(nC, across));
      // -(raw >> 8) where that is positive, else 0.
      const __m128i light = _mm_max_epi32(_mm_sub_epi32(_mm_setzero_si128(), _mm_srai_epi32(raw, 8)),
                                          _mm_setzero_si128());
      _mm_store_si128(reinterpret_cast<__m128i*>(row.light + k), light);
    }
  }

  // Four spans at a time; the division is the double one of
  // divideBySpanWidth, lane by lane.
  __attribute__((target("avx2"))) static inline void placeSpans(const FrameAngles& angles, TwistRow& row) {
    const __m128i one = _mm_set1_epi32(1);
    for (int32_t k = 1; k < angles.count; k += 4) {
      const auto load = [](const int32_t* p) __attribute__((target("avx2"))) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      };
      const __m128i xa = load(row.x + k - 1);
      const __m128i xb = load(row.x + k);
      const __m128i leftIsA = _mm_cmplt_epi32(xa, xb);
      const __m128i xLeft = _mm_min_epi32(xa, xb);
      const __m128i n = _mm_max_epi32(_mm_sub_epi32(_mm_max_epi32(xa, xb), xLeft), one);
      const __m128i ua = load(angles.u + k - 1);
      const __m128i ub = load(angles.u + k);
      const __m128i la = load(row.light + k - 1);
      const __m128i lb = load(row.light + k);
      const __m128i uLeft = _mm_blendv_epi8(ub, ua, leftIsA);
      const __m128i uRight = _mm_blendv_epi8(ua, ub, leftIsA);
      const __m128i lLeft = _mm_blendv_epi8(lb, la, leftIsA);
      const __m128i lRight = _mm_blendv_epi8(la, lb, leftIsA);
      const __m256d width = _mm256_cvtepi32_pd(n);
      const __m128i du = _mm256_cvttpd_epi32(
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm_slli_epi32(_mm_sub_epi32(uRight, uLeft), 8)), width));
      const __m128i dl = _mm256_cvttpd_epi32(
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm_slli_epi32(_mm_sub_epi32(lRight, lLeft), 8)), width));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.stepU + k), du);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.stepL + k), dl);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.originU + k),
                       _mm_sub_epi32(_mm_slli_epi32(uLeft, 8), _mm_mullo_epi32(xLeft, du)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.originL + k),
                       _mm_sub_epi32(_mm_slli_epi32(lLeft, 8), _mm_mullo_epi32(xLeft, dl)));
    }
  }

  // Eight columns at a time; lanes past the part are not stored.
  __attribute__((target("avx2"))) static inline void spread(TwistRow& row, int32_t k, int32_t first,
                                                            int32_t count) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du = _mm256_set1_epi32(row.stepU[k]);
    const __m256i dl = _mm256_set1_epi32(row.stepL[k]);
    const __m256i originU = _mm256_set1_epi32(row.originU[k]);
    const __m256i originL = _mm256_set1_epi32(row.originL[k]);
    for (int32_t j = 0; j < count; j += 8) {
      const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(first + j), lanes);
      const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - j), lanes);
      _mm256_maskstore_epi32(row.u + first + j, inside, _mm256_add_epi32(originU, _mm256_mullo_epi32(column, du)));
      _mm256_maskstore_epi32(row.l + first + j, inside, _mm256_add_epi32(originL, _mm256_mullo_epi32(column, dl)));
    }
  }

  // Eight pixels at a time. Lanes past the end read spread columns that
  // may hold anything, but their texture index is masked like the plain
  // one, and they are not stored (masked lanes touch no memory, not even
  // past the surface's end).
  __attribute__((target("avx2"))) static inline void shade(uint32_t* line, const uint32_t* texture,
                                                           const TwistRow& row, int32_t first, int32_t end) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i base = _mm256_set1_epi32(row.rowBase);
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i texels = _mm256_set1_epi32(0xFFFF);
    for (int32_t c = first; c < end; c += 8) {
      const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.u + c));
      const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.l + c));
      const __m256i index =
          _mm256_and_si256(_mm256_add_epi32(_mm256_and_si256(_mm256_srai_epi32(u, 8), byte), base), texels);
      // Eight loads beat a gather on the processors measured.
      alignas(32) int32_t at[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
      const __m256i w = _mm256_setr_epi32(
          static_cast<int32_t>(texture[at[0]]), static_cast<int32_t>(texture[at[1]]),
          static_cast<int32_t>(texture[at[2]]), static_cast<int32_t>(texture[at[3]]),
          static_cast<int32_t>(texture[at[4]]), static_cast<int32_t>(texture[at[5]]),
          static_cast<int32_t>(texture[at[6]]), static_cast<int32_t>(texture[at[7]]));
      const __m256i red =
          _mm256_min_epu32(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(w, 16), l), 16), byte);
      const __m256i green = _mm256_min_epu32(
          _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(w, 8), byte), l), 16), byte);
      const __m256i blue =
          _mm256_min_epu32(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_and_si256(w, byte), l), 16), byte);
      const __m256i lit =
          _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)), blue);
      _mm256_maskstore_epi32(reinterpret_cast<int*>(line + c),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(end - c), lanes), lit);
    }
  }
};
#endif

// Rows of the frame, with g and ro of each row worked out beforehand.
template <class Kernels>
[[gnu::always_inline]] inline void renderRows(const TwistTables& tables, const FrameAngles& angles,
                                              const double* widths, const int32_t* textureRows, uint32_t* pixels,
                                              const uint32_t* texture) {
  TwistRow row{};
  for (int32_t i = 0; i < 256; ++i) {
    row.i = i;
    row.g = widths[i];
    row.rowBase = (textureRows[i] & 255) * 256;
    Kernels::placeSamples(tables, angles, row);
    Kernels::placeSpans(angles, row);
    const int32_t* x = row.x;
    uint32_t* line = pixels + static_cast<size_t>(i) * 512;
    // Columns lo .. hi - 1 of span k, minus the columns hideLo .. hideHi - 1,
    // are where it shows.
    const auto drawVisible = [&](int32_t k, int32_t lo, int32_t hi, int32_t hideLo, int32_t hideHi)
                                 __attribute__((always_inline)) {
      for (const auto& [first, end] : {std::pair{lo, std::min(hi, hideLo)}, std::pair{std::max(lo, hideHi), hi}}) {
        if (first < end) Kernels::spread(row, k, first, end - first);
      }
    };
    // Samples first .. last of one sweep; returns the range its spans cover.
    const auto walkSweep = [&](int32_t first, int32_t last, int32_t hideLo, int32_t hideHi)
                               __attribute__((always_inline)) {
      int32_t lowest = x[last];
      int32_t highest = x[last];
      for (int32_t k = last; k > first; --k) {
        const int32_t p = x[k - 1];
        if (p < lowest) {
          drawVisible(k, p, lowest, hideLo, hideHi);
          lowest = p;
        } else if (p > highest) {
          drawVisible(k, highest, p, hideLo, hideHi);
          highest = p;
        }
      }
      return std::pair{lowest, highest};
    };
    // Nothing is hidden from the right sweep (columns stay below 512).
    const auto [coveredLo, coveredHi] = walkSweep(angles.rightStart, angles.count - 1, 512, 512);
    const auto [leftLo, leftHi] = walkSweep(0, angles.rightStart - 1, coveredLo, coveredHi);
    // Every column of the two ranges now holds the span that shows there.
    if (leftHi < coveredLo || leftLo > coveredHi) {
      Kernels::shade(line, texture, row, leftLo, leftHi);
      Kernels::shade(line, texture, row, coveredLo, coveredHi);
    } else {
      Kernels::shade(line, texture, row, std::min(leftLo, coveredLo), std::max(leftHi, coveredHi));
    }
  }
}

#if defined(VELMOR_VOXEL_TWIST_AVX2)
__attribute__((target("avx2"))) void renderRowsAvx2(const TwistTables& tables, const FrameAngles& angles,
                                                    const double* widths, const int32_t* textureRows,
                                                    uint32_t* pixels, const uint32_t* texture) {
  renderRows<Avx2Kernels>(tables, angles, widths, textureRows, pixels, texture);
}
#endif

}  // namespace

void VLM_BoxVoxelTwist::render(VLM_Surface& out, const uint32_t* texture, float t) const {
  // Spans are placed four at a time, reading up to three samples past the
  // last.
  if (left_.size() + right_.size() + 3 > static_cast<size_t>(kMaxSamples)) {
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
  FrameAngles angles;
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
  double widths[256];
  int32_t textureRows[256];
  for (int32_t i = 0; i < 256; ++i) {
    widths[i] = rowWidth(shape, i);
    textureRows[i] = rowTexture(shape, i);
  }
  const TwistTables tables{height_.data(), normals_.data()};
#if defined(VELMOR_VOXEL_TWIST_AVX2)
  if (cpu_features::hasAvx2()) {
    renderRowsAvx2(tables, angles, widths, textureRows, out.pixels, texture);
    return;
  }
#endif
  renderRows<PlainKernels>(tables, angles, widths, textureRows, out.pixels, texture);
}
