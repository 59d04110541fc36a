#include "boxes/procedural/VLM_BoxVoxelTunnel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMOR_VOXEL_TUNNEL_AVX2 1
#endif

#include "base/messages.h"
#include "boxes/procedural/height_map.h"
#include "raster/correctly_rounded.h"
#include "simd/cpu_features.h"
#include "raster/fixed_point.h"
#include "raster/pixel.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

namespace {

constexpr int32_t kCentreColumn = 255;
// Work-image words of the angles 0 .. 255 (256 rows each).
constexpr int32_t kRightAngles = 256 * VLM_BoxVoxelTunnel::kHeight;

}  // namespace

int32_t VLM_BoxVoxelTunnel::init(const std::string& params) {
  height_ = loadHeightMapOfBox(params, kMapSize);
  buildTables();
  return 0;
}

void VLM_BoxVoxelTunnel::buildTables() {
  if (height_.empty()) height_.assign(static_cast<size_t>(kMapSize) * kMapSize, 0);
  polar_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int32_t row = 0; row < kHeight; ++row) {
    for (int32_t col = 0; col < kWidth; ++col) {
      // The centre is column 255, not 256.
      const double x = col - 255;
      const double y = row - 128;
      const int32_t dist = std::min(255, truncateToInt32(0.7 * std::sqrt(x * x + y * y)));
      // Angle from straight down towards increasing columns; a full turn is
      // 512 units, and straight up (+pi, 512) is clamped to the last column.
      const double theta = correctly_rounded::atan2(x, y);
      const int32_t ang = std::clamp(truncateToInt32(256.0 * theta / std::numbers::pi + 256.0), 0, 511);
      polar_[static_cast<size_t>(row * kWidth + col)] = ang * kHeight + dist;
    }
  }
  polarHalves_.assign(polar_.size(), 0);
  for (size_t k = 0; k < polar_.size(); ++k) {
    const bool rightHalf = static_cast<int32_t>(k % kWidth) >= kCentreColumn;
    if ((polar_[k] >= kRightAngles) != rightHalf) {
      polarHalves_.clear();
      break;
    }
    polarHalves_[k] = static_cast<uint16_t>(polar_[k] & 0xFFFF);
  }
  // Perspective: landscape row r shows the map row 2 000 000 * 0.02 / r
  // away, with 0.02 taken in single precision as the scale factor is.
  depth_.assign(512, 0);
  const double k = static_cast<double>(0.02f);
  for (int32_t r = 1; r < 512; ++r) {
    const int32_t v = truncateToInt32(2000000.0 * k / r);
    depth_[static_cast<size_t>(r)] = (v & 511) * kMapSize;
  }
  work_.assign(static_cast<size_t>(kWidth) * kHeight, 0xFFFFFFFFu);
}

void VLM_BoxVoxelTunnel::useHeightMap(std::vector<uint8_t> heights) {
  height_ = std::move(heights);
  height_.resize(static_cast<size_t>(kMapSize) * kMapSize, 0);
  buildTables();
}

void VLM_BoxVoxelTunnel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  if (polar_.empty()) return;  // init never ran
  render(out, inputs[0]->pixels, valueOf(functions, 0));
}

// The work image is what lasts: it is drawn, the tunnel around the centre not.
void VLM_BoxVoxelTunnel::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  if (polar_.empty()) return;
  prepareRows(valueOf(functions, 0));
  renderLandscape(inputs[0]->pixels);
}

void VLM_BoxVoxelTunnel::render(VLM_Surface& out, const uint32_t* texture, float t) {
  prepareRows(t);
  renderLandscape(texture);
  wrapAroundCentre(out);
}

void VLM_BoxVoxelTunnel::renderPlain(VLM_Surface& out, const uint32_t* texture, float t) {
  prepareRows(t);
  renderLandscapePlain(texture);
  wrapAroundCentre(out);
}

void VLM_BoxVoxelTunnel::wrapAroundCentre(VLM_Surface& out) const {
  if (polarHalves_.empty()) {
    wrapAroundCentrePlain(out);
    return;
  }
  const uint16_t* polar = polarHalves_.data();
  const uint32_t* left = work_.data();
  const uint32_t* right = left + kRightAngles;
  uint32_t* pixels = out.pixels;
  for (int32_t row = 0; row < kHeight; ++row, polar += kWidth, pixels += kWidth) {
    for (int32_t col = 0; col < kCentreColumn; ++col) pixels[col] = left[polar[col]];
    for (int32_t col = kCentreColumn; col < kWidth; ++col) pixels[col] = right[polar[col]];
  }
}

void VLM_BoxVoxelTunnel::wrapAroundCentrePlain(VLM_Surface& out) const {
  const int32_t* polar = polar_.data();
  const uint32_t* work = work_.data();
  uint32_t* pixels = out.pixels;
  for (int32_t k = 0; k < kWidth * kHeight; ++k) pixels[k] = work[polar[k]];
}

void VLM_BoxVoxelTunnel::prepareRows(float t) {
  const float freq = static_cast<float>(correctly_rounded::sin(static_cast<double>(t)) * 0.05 + 0.06);
  const float amp = static_cast<float>(correctly_rounded::sin(0.53 * t) * 10.0);
  const int32_t scroll = wrapMul(truncateToInt32(200.0 * t), kMapSize);
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    wobble_[static_cast<size_t>(i)] = static_cast<int8_t>(
        truncateToInt32(static_cast<double>(amp) * correctly_rounded::cos(i * static_cast<double>(freq))));
    rowOffset_[static_cast<size_t>(i)] =
        wrapAdd(wrapAdd(wobble_[static_cast<size_t>(i)], depth_[static_cast<size_t>(i)]), scroll);
  }
}

void VLM_BoxVoxelTunnel::renderLandscapePlain(const uint32_t* texture) {
  uint32_t* work = work_.data();
  for (int32_t x = 0; x < kWidth; ++x) std::fill(work + x * kHeight, work + x * kHeight + kClearedRows, 0u);
  // Landscape rows run in the outer loop so that the map and the texture
  // are read along their rows; each column still sees its samples in
  // increasing i, so every span lands as in a column-by-column pass.
  int32_t prev[kWidth];
  std::fill(prev, prev + kWidth, kFirstRow);
  const uint8_t* height = height_.data();
  for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
    const int32_t rowOffset = rowOffset_[static_cast<size_t>(i)];
    // Far rows darken by m, near rows brighten by j, rows in between keep
    // the texel word unchanged.
    const int32_t j = 2 * i - 220;
    const uint32_t m = static_cast<uint32_t>(std::max(0, 570 - 8 * i));
    for (int32_t x = 0; x < kWidth; ++x) {
      // The sum wraps around the 512 x 512 map; a column overflow carries
      // into the next map row.
      const int32_t idx = wrapAdd(rowOffset, x) & 0x3FFFF;
      const int32_t h = std::clamp(i - ((height[idx] * i) >> 9), 0, 255);
      const int32_t before = prev[x];
      if (h == before) continue;
      uint32_t colour = texture[idx];
      if (j < -70) {
        colour = subPixelsSaturated(colour & 0xFFFFFFu, makePixel(m, m, m));
      } else if (j > 0) {
        colour = makePixel(static_cast<uint32_t>(clampChannel(static_cast<int32_t>(redOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(greenOf(colour)) + j)),
                           static_cast<uint32_t>(clampChannel(static_cast<int32_t>(blueOf(colour)) + j)));
      }
      uint32_t* column = work + x * kHeight;
      std::fill(column + std::min(h, before), column + std::max(h, before), colour);
      prev[x] = h;
    }
  }
}

namespace {

// The fast landscape works on bands of 16 columns, all rows of a band before
// the next: the band's 16 KiB of the work image stay in the first-level
// cache while its spans are filled, where a whole landscape row at a time
// would touch all 512 KiB. Each column still sees its samples in increasing
// row order, so every span lands as in the plain pass. For one row of a
// band, the heights and lit colours of all 16 columns are worked out
// together first.
constexpr int32_t kBand = 16;

// Light rule of landscape row i, from the plain pass: far rows subtract m
// from each channel, near rows add j, rows in between keep the word.
struct RowLight {
  int32_t j;
  uint32_t m;
  explicit RowLight(int32_t i) : j(2 * i - 220), m(static_cast<uint32_t>(std::max(0, 570 - 8 * i))) {}
  bool darkens() const { return j < -70; }
  bool brightens() const { return j > 0; }
};

// One column's sample, as the plain pass computes it.
inline void sampleOne(const uint8_t* height, const uint32_t* texture, int32_t idx, int32_t i, const RowLight& light,
                      int32_t& h, uint32_t& colour) {
  h = std::clamp(i - ((height[idx] * i) >> 9), 0, 255);
  colour = texture[idx];
  if (light.darkens()) {
    colour = subPixelsSaturated(colour & 0xFFFFFFu, makePixel(light.m, light.m, light.m));
  } else if (light.brightens()) {
    const int32_t j = light.j;
    colour = makePixel(static_cast<uint32_t>(clampChannel(static_cast<int32_t>(redOf(colour)) + j)),
                       static_cast<uint32_t>(clampChannel(static_cast<int32_t>(greenOf(colour)) + j)),
                       static_cast<uint32_t>(clampChannel(static_cast<int32_t>(blueOf(colour)) + j)));
  }
}

// Heights and colours of the band's 16 columns in row i, the band starting
// at map index first (its columns follow on without wrapping).
inline void sampleBand(const uint8_t* height, const uint32_t* texture, int32_t first, int32_t i,
                       const RowLight& light, int32_t* h, uint32_t* colour) {
#if defined(__SSE2__)
  // (height * i) >> 9 in 16-bit lanes: the product stays below 65 536 for
  // i <= 255. The clamp of the plain pass never bites, as
  // (height * i) >> 9 < i, so the height is simply i minus it.
  const __m128i heights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(height + first));
  const __m128i zero = _mm_setzero_si128();
  const __m128i row = _mm_set1_epi16(static_cast<int16_t>(i));
  const __m128i low = _mm_sub_epi16(row, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(heights, zero), row), 9));
  const __m128i high = _mm_sub_epi16(row, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(heights, zero), row), 9));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_unpacklo_epi16(low, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), _mm_unpackhi_epi16(low, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 8), _mm_unpacklo_epi16(high, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 12), _mm_unpackhi_epi16(high, zero));
  // Saturating byte arithmetic is the per-channel clamp, and a rebuilt
  // word has no spare byte; rows in between add and subtract nothing and
  // keep the whole word.
  const auto channels = [](uint32_t amount) { return _mm_set1_epi32(static_cast<int32_t>(amount * 0x010101u)); };
  const __m128i raise = channels(light.brightens() ? static_cast<uint32_t>(light.j) : 0u);
  const __m128i lower = channels(light.darkens() ? light.m : 0u);
  const __m128i kept = _mm_set1_epi32(light.darkens() || light.brightens() ? 0x00FFFFFF : -1);
  for (int32_t q = 0; q < kBand; q += 4) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texture + first + q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colour + q),
                     _mm_and_si128(_mm_subs_epu8(_mm_adds_epu8(words, raise), lower), kept));
  }
#else
  for (int32_t b = 0; b < kBand; ++b) sampleOne(height, texture, first + b, i, light, h[b], colour[b]);
#endif
}

// Rows min(h, before) .. max(h, before) - 1 of a work-image column take
// the colour (none when h equals before). Spans are short and of every
// length, so rather than a loop whose end is mispredicted, the first eight
// rows from the lower end are rewritten at once, each keeping its old word
// unless it lies in the span. The eight rows stay inside the column: spans
// end at row 219 at most.
struct PlainFill {
  static void fill(uint32_t* column, int32_t before, int32_t h, uint32_t colour) {
    uint32_t* start = column + std::min(h, before);
    const int32_t length = std::abs(h - before);
#if defined(__SSE2__)
    const __m128i count = _mm_set1_epi32(length);
    const __m128i words = _mm_set1_epi32(static_cast<int32_t>(colour));
    for (int32_t half = 0; half < 8; half += 4) {
      const __m128i inside = _mm_cmpgt_epi32(count, _mm_setr_epi32(half, half + 1, half + 2, half + 3));
      auto* target = reinterpret_cast<__m128i*>(start + half);
      const __m128i old = _mm_loadu_si128(target);
      _mm_storeu_si128(target, _mm_or_si128(_mm_and_si128(inside, words), _mm_andnot_si128(inside, old)));
    }
    if (length > 8) std::fill(start + 8, start + length, colour);
#else
    std::fill(start, start + length, colour);
#endif
  }
};

#if defined(VELMOR_VOXEL_TUNNEL_AVX2)
struct Avx2Fill {
  __attribute__((target("avx2"))) static inline void fill(uint32_t* column, int32_t before, int32_t h,
                                                          uint32_t colour) {
    uint32_t* start = column + std::min(h, before);
    const int32_t length = std::abs(h - before);
    const __m256i inside =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(length), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // A masked store leaves the rows past the span untouched without
    // reading them back (a read would wait for the column's last store).
    _mm256_maskstore_epi32(reinterpret_cast<int*>(start), inside, _mm256_set1_epi32(static_cast<int32_t>(colour)));
    if (length > 8) std::fill(start + 8, start + length, colour);
  }
};
#endif

// Bands of the landscape, each over all its rows.
template <class Fill>
[[gnu::always_inline]] inline void renderBands(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                                               const int32_t* rowOffset) {
  constexpr int32_t kHeight = VLM_BoxVoxelTunnel::kHeight;
  constexpr int32_t kFirstRow = VLM_BoxVoxelTunnel::kFirstRow;
  constexpr int32_t kMapWords = VLM_BoxVoxelTunnel::kMapSize * VLM_BoxVoxelTunnel::kMapSize;
  for (int32_t x0 = 0; x0 < VLM_BoxVoxelTunnel::kWidth; x0 += kBand) {
    uint32_t* band = work + x0 * kHeight;
    for (int32_t b = 0; b < kBand; ++b) {
      std::fill(band + b * kHeight, band + b * kHeight + VLM_BoxVoxelTunnel::kClearedRows, 0u);
    }
    int32_t prev[kBand];
    std::fill(prev, prev + kBand, kFirstRow);
    for (int32_t i = kFirstRow; i <= VLM_BoxVoxelTunnel::kLastRow; ++i) {
      const RowLight light(i);
      const int32_t first = wrapAdd(rowOffset[i], x0) & 0x3FFFF;
      alignas(16) int32_t h[kBand];
      alignas(16) uint32_t colour[kBand];
      if (first + kBand <= kMapWords) {
        sampleBand(height, texture, first, i, light, h, colour);
      } else {
        // The band runs off the map's end and wraps to its start.
        for (int32_t b = 0; b < kBand; ++b) sampleOne(height, texture, (first + b) & 0x3FFFF, i, light, h[b], colour[b]);
      }
      for (int32_t b = 0; b < kBand; ++b) {
        Fill::fill(band + b * kHeight, prev[b], h[b], colour[b]);
        prev[b] = h[b];
      }
    }
  }
}

#if defined(VELMOR_VOXEL_TUNNEL_AVX2)
__attribute__((target("avx2"))) void renderBandsAvx2(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                                                     const int32_t* rowOffset) {
  renderBands<Avx2Fill>(work, height, texture, rowOffset);
}
#endif

}  // namespace

void VLM_BoxVoxelTunnel::renderLandscape(const uint32_t* texture) {
#if defined(VELMOR_VOXEL_TUNNEL_AVX2)
  if (cpu_features::hasAvx2()) {
    renderBandsAvx2(work_.data(), height_.data(), texture, rowOffset_.data());
    return;
  }
#endif
  renderBands<PlainFill>(work_.data(), height_.data(), texture, rowOffset_.data());
}
