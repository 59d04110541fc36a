#include "boxes/procedural/VLM_BoxSprite.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMOR_WAVE_WARP_AVX2 1
#endif

#include "platform/messages.h"
#include "raster/cpu_features.h"
#include "raster/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

constexpr size_t kMaxModeWord = 31;
constexpr int32_t kWaveSourceWidth = 512;
constexpr int32_t kWaveSourceHeight = 256;

// wave[i] = trunc(127 sin(i * 6.283 / 256)); 6.283 is the table's own
// constant, not 2 pi.
const int8_t* waveTable() {
  SharedState::SpriteState& state = sharedState().sprite;
  if (!state.waveBuilt) {
    for (int32_t i = 0; i < 256; ++i) {
      state.wave[i] = static_cast<int8_t>(truncateToInt32(127.0 * std::sin(i * 6.283 / 256.0)));
    }
    state.waveBuilt = true;
  }
  return state.wave;
}

// One displacement, -16..15: the wave sampled at the phase-shifted
// coordinate, all 32-bit wrap-around.
inline int32_t waveDisplacement(const int8_t* wave, int32_t coordinate, int32_t strength, int32_t phase) {
  const int32_t index = arithmeticShiftRight(wrapSub(wrapMul(arithmeticShiftRight(coordinate, 12), strength), phase), 16);
  return arithmeticShiftRight(wave[index & 255], 3);
}

}  // namespace

int32_t VLM_BoxSprite::init(const std::string& params) {
  TextReader reader(params);
  const std::string_view word = reader.readWord(kMaxModeWord);
  constexpr std::string_view kModeWords[] = {"put", "add", "sub", "inc", "vague"};
  for (int32_t i = 0; i < 5; ++i) {
    if (word == kModeWords[i]) {
      mode_ = i;
      return 0;
    }
  }
  showParameterError("VLM_BoxSprite MODE non valide!!");
  return 1;
}

namespace {

// The wave's strength and phases and the rotated frame (20.12 fixed point)
// of one warp call.
struct WaveFrame {
  int32_t strength, phaseX, phaseY;
  int32_t rowU, rowV, rowStepU, rowStepV, columnStepU, columnStepV;
};

WaveFrame waveFrame(float intensity, float angle) {
  WaveFrame f{};
  f.strength = truncateToInt32(intensity * 655360.0);
  const double theta = intensity * 3.14;
  const double a = f.strength;
  f.phaseX = truncateToInt32(256.0 * a - 256.0 * a * std::cos(theta));
  f.phaseY = truncateToInt32(128.0 * a - 128.0 * a * std::sin(theta));
  // The steps are differences of points on a 512-radius circle at Z + 4.71
  // and Z + 1.57 (not 3 pi / 2 and pi / 2), times 4096 / 512 = 8.
  const double z = angle;
  const double kc = 512.0 * std::cos(z);
  const float ks = static_cast<float>(512.0 * std::sin(z));
  f.rowU = truncateToInt32(4096.0 * kc);
  f.rowV = truncateToInt32(4096.0 * ks);
  f.rowStepU = truncateToInt32((512.0 * std::cos(z + 4.71) - kc) * 8.0);
  f.rowStepV = truncateToInt32((512.0 * std::sin(z + 4.71) - ks) * 8.0);
  f.columnStepU = truncateToInt32((512.0 * std::cos(z + 1.57) - kc) * 8.0);
  f.columnStepV = truncateToInt32((512.0 * std::sin(z + 1.57) - ks) * 8.0);
  return f;
}

inline uint32_t wavePixel(const uint32_t* source, const int8_t* wave, const WaveFrame& f, int32_t r, int32_t q,
                          int32_t u, int32_t v) {
  const int32_t dy = waveDisplacement(wave, v, f.strength, f.phaseY);
  const int32_t dx = waveDisplacement(wave, u, f.strength, f.phaseX);
  return source[((r + dy) & (kWaveSourceHeight - 1)) * kWaveSourceWidth + ((q + dx) & (kWaveSourceWidth - 1))];
}

#if defined(__SSE2__)
// Low 32 bits of the lane products (SSE2 multiplies only lanes 0 and 2).
inline __m128i multiplyLow32(__m128i a, __m128i broadcast) {
  const __m128i even = _mm_mul_epu32(a, broadcast);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), broadcast);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Wave table indices of four coordinates: bits 16..23 of
// (coordinate >> 12) * strength - phase.
inline __m128i waveIndices(__m128i coordinates, __m128i strength, __m128i phase) {
  const __m128i product = multiplyLow32(_mm_srai_epi32(coordinates, 12), strength);
  return _mm_and_si128(_mm_srli_epi32(_mm_sub_epi32(product, phase), 16), _mm_set1_epi32(255));
}
#endif

#if defined(VELMOR_WAVE_WARP_AVX2)
// Eight columns at a time, every read a gather: the two displacements from
// the wave table widened to 32 bits (wave >> 3), then the source pixel.
// The output is drawn in strips of columns, each from top to bottom: a
// strip's reads stay within a few kilobytes of the source around it (the
// displacements reach 16 pixels either way), where whole rows in memory
// order would sweep 33 source rows (66 KiB) past the first-level cache for
// every output row. The order changes nothing as long as the output is not
// the source.
constexpr int32_t kWaveStripColumns = 64;

__attribute__((target("avx2"))) inline __m256i waveIndicesAvx2(__m256i coordinates, __m256i strength, __m256i phase) {
  const __m256i product = _mm256_mullo_epi32(_mm256_srai_epi32(coordinates, 12), strength);
  return _mm256_and_si256(_mm256_srli_epi32(_mm256_sub_epi32(product, phase), 16), _mm256_set1_epi32(255));
}

__attribute__((target("avx2"))) void waveWarpAvx2(uint32_t* target, int32_t width, int32_t height,
                                                  const uint32_t* source, const int8_t* wave, const WaveFrame& f) {
  alignas(32) int32_t shifts[256];
  for (int32_t i = 0; i < 256; ++i) shifts[i] = arithmeticShiftRight(wave[i], 3);
  const auto* sourceWords = reinterpret_cast<const int*>(source);
  const __m256i strength = _mm256_set1_epi32(f.strength);
  const __m256i phaseX = _mm256_set1_epi32(f.phaseX);
  const __m256i phaseY = _mm256_set1_epi32(f.phaseY);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Lane j starts j column steps on (wrapped products, as repeated adds).
  const __m256i laneU = _mm256_mullo_epi32(_mm256_set1_epi32(f.columnStepU), lanes);
  const __m256i laneV = _mm256_mullo_epi32(_mm256_set1_epi32(f.columnStepV), lanes);
  const __m256i stepU = _mm256_set1_epi32(wrapMul(f.columnStepU, 8));
  const __m256i stepV = _mm256_set1_epi32(wrapMul(f.columnStepV, 8));
  const __m256i columnMask = _mm256_set1_epi32(kWaveSourceWidth - 1);
  const __m256i rowMask = _mm256_set1_epi32(kWaveSourceHeight - 1);
  const int32_t vectorEnd = width & ~7;
  for (int32_t first = 0; first < vectorEnd; first += kWaveStripColumns) {
    const int32_t end = std::min(first + kWaveStripColumns, vectorEnd);
    const int32_t firstU = wrapMul(f.columnStepU, first);
    const int32_t firstV = wrapMul(f.columnStepV, first);
    int32_t rowU = f.rowU;
    int32_t rowV = f.rowV;
    for (int32_t r = 0; r < height; ++r) {
      rowU = wrapAdd(rowU, f.rowStepU);
      rowV = wrapAdd(rowV, f.rowStepV);
      __m256i u = _mm256_add_epi32(_mm256_set1_epi32(wrapAdd(rowU, firstU)), laneU);
      __m256i v = _mm256_add_epi32(_mm256_set1_epi32(wrapAdd(rowV, firstV)), laneV);
      __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(first), lanes);
      const __m256i row = _mm256_set1_epi32(r);
      uint32_t* out = target + static_cast<int64_t>(r) * width;
      for (int32_t q = first; q < end; q += 8) {
        const __m256i dx = _mm256_i32gather_epi32(shifts, waveIndicesAvx2(u, strength, phaseX), 4);
        const __m256i dy = _mm256_i32gather_epi32(shifts, waveIndicesAvx2(v, strength, phaseY), 4);
        const __m256i sourceRow = _mm256_and_si256(_mm256_add_epi32(row, dy), rowMask);
        const __m256i sourceColumn = _mm256_and_si256(_mm256_add_epi32(columns, dx), columnMask);
        const __m256i index = _mm256_or_si256(_mm256_slli_epi32(sourceRow, 9), sourceColumn);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + q), _mm256_i32gather_epi32(sourceWords, index, 4));
        u = _mm256_add_epi32(u, stepU);
        v = _mm256_add_epi32(v, stepV);
        columns = _mm256_add_epi32(columns, _mm256_set1_epi32(8));
      }
    }
  }
  // The last few columns of every row.
  if (vectorEnd == width) return;
  int32_t rowU = f.rowU;
  int32_t rowV = f.rowV;
  for (int32_t r = 0; r < height; ++r) {
    rowU = wrapAdd(rowU, f.rowStepU);
    rowV = wrapAdd(rowV, f.rowStepV);
    int32_t u = wrapAdd(rowU, wrapMul(f.columnStepU, vectorEnd));
    int32_t v = wrapAdd(rowV, wrapMul(f.columnStepV, vectorEnd));
    for (int32_t q = vectorEnd; q < width; ++q) {
      target[static_cast<int64_t>(r) * width + q] = wavePixel(source, wave, f, r, q, u, v);
      u = wrapAdd(u, f.columnStepU);
      v = wrapAdd(v, f.columnStepV);
    }
  }
}
#endif

}  // namespace

void VLM_BoxSprite::waveWarpPlain(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle) {
  if (out.pixels == nullptr || !source.hasSize(kWaveSourceWidth, kWaveSourceHeight)) return;
  const int8_t* wave = waveTable();
  const WaveFrame f = waveFrame(intensity, angle);
  int32_t rowU = f.rowU;
  int32_t rowV = f.rowV;
  uint32_t* target = out.pixels;
  for (int32_t r = 0; r < out.height; ++r) {
    // Row 0 already uses one row step.
    rowU = wrapAdd(rowU, f.rowStepU);
    rowV = wrapAdd(rowV, f.rowStepV);
    int32_t u = rowU;
    int32_t v = rowV;
    for (int32_t q = 0; q < out.width; ++q) {
      *target++ = wavePixel(source.pixels, wave, f, r, q, u, v);
      u = wrapAdd(u, f.columnStepU);
      v = wrapAdd(v, f.columnStepV);
    }
  }
}

void VLM_BoxSprite::waveWarp(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle) {
  if (out.pixels == nullptr || !source.hasSize(kWaveSourceWidth, kWaveSourceHeight)) return;
  const int8_t* wave = waveTable();
  const WaveFrame f = waveFrame(intensity, angle);
#if defined(VELMOR_WAVE_WARP_AVX2)
  // Drawn in place, the warp reads pixels it has already rewritten, so only
  // the loop below, in memory order, gives the same picture then.
  if (cpu_features::hasAvx2() && out.pixels != source.pixels) {
    waveWarpAvx2(out.pixels, out.width, out.height, source.pixels, wave, f);
    return;
  }
#endif
  int32_t rowU = f.rowU;
  int32_t rowV = f.rowV;
  uint32_t* target = out.pixels;
#if defined(__SSE2__)
  // Four columns at a time: their coordinates and wave indices in vectors,
  // then the table and source reads one by one.
  const __m128i strength = _mm_set1_epi32(f.strength);
  const __m128i phaseX = _mm_set1_epi32(f.phaseX);
  const __m128i phaseY = _mm_set1_epi32(f.phaseY);
  const __m128i stepU = _mm_set1_epi32(wrapMul(f.columnStepU, 4));
  const __m128i stepV = _mm_set1_epi32(wrapMul(f.columnStepV, 4));
  const __m128i laneU = _mm_set_epi32(wrapMul(f.columnStepU, 3), wrapMul(f.columnStepU, 2), f.columnStepU, 0);
  const __m128i laneV = _mm_set_epi32(wrapMul(f.columnStepV, 3), wrapMul(f.columnStepV, 2), f.columnStepV, 0);
  const int32_t vectorEnd = out.width & ~3;
  // The largest displacement either way (-16..15).
  constexpr int32_t kMaxShift = 16;
#else
  const int32_t vectorEnd = 0;
#endif
  for (int32_t r = 0; r < out.height; ++r) {
    rowU = wrapAdd(rowU, f.rowStepU);
    rowV = wrapAdd(rowV, f.rowStepV);
    int32_t q = 0;
#if defined(__SSE2__)
    __m128i u = _mm_add_epi32(_mm_set1_epi32(rowU), laneU);
    __m128i v = _mm_add_epi32(_mm_set1_epi32(rowV), laneV);
    alignas(16) int32_t indexX[4];
    alignas(16) int32_t indexY[4];
    // Away from the source's edges the displaced pixel cannot wrap, so the
    // displacements become plain offsets from the undisplaced one.
    const bool rowAwayFromEdges = r >= kMaxShift && r < kWaveSourceHeight - kMaxShift;
    for (; q < vectorEnd; q += 4) {
      _mm_store_si128(reinterpret_cast<__m128i*>(indexX), waveIndices(u, strength, phaseX));
      _mm_store_si128(reinterpret_cast<__m128i*>(indexY), waveIndices(v, strength, phaseY));
      if (rowAwayFromEdges && q >= kMaxShift && q + 3 < kWaveSourceWidth - kMaxShift) {
        const uint32_t* undisplaced = source.pixels + r * kWaveSourceWidth + q;
        for (int32_t j = 0; j < 4; ++j) {
          const int32_t dy = arithmeticShiftRight(wave[indexY[j]], 3);
          const int32_t dx = arithmeticShiftRight(wave[indexX[j]], 3);
          target[j] = undisplaced[dy * kWaveSourceWidth + j + dx];
        }
      } else {
        for (int32_t j = 0; j < 4; ++j) {
          const int32_t dy = arithmeticShiftRight(wave[indexY[j]], 3);
          const int32_t dx = arithmeticShiftRight(wave[indexX[j]], 3);
          target[j] = source.pixels[((r + dy) & (kWaveSourceHeight - 1)) * kWaveSourceWidth +
                                    ((q + j + dx) & (kWaveSourceWidth - 1))];
        }
      }
      target += 4;
      u = _mm_add_epi32(u, stepU);
      v = _mm_add_epi32(v, stepV);
    }
#endif
    // The last few columns, from the coordinates the vector part reached.
    int32_t su = wrapAdd(rowU, wrapMul(f.columnStepU, q));
    int32_t sv = wrapAdd(rowV, wrapMul(f.columnStepV, q));
    for (; q < out.width; ++q) {
      *target++ = wavePixel(source.pixels, wave, f, r, q, su, sv);
      su = wrapAdd(su, f.columnStepU);
      sv = wrapAdd(sv, f.columnStepV);
    }
  }
}

void VLM_BoxSprite::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {4, 3}) || !hasFunctions(functions, {0, 1, 2}) || !hasInputs(inputs, {0})) return;
  const VLM_Surface& sprite = *inputs[0];
  const int32_t x = truncateToInt32(valueOf(functions, 0));
  const int32_t y = truncateToInt32(valueOf(functions, 1));
  const float zoom = valueOf(functions, 2);
  const float intensity = valueOf(functions, 3);
  // Not clamped here: an intensity above 1 gives a weight above 255, which
  // the blits clamp.
  const int32_t weight = truncateToInt32(intensity * 255.0f);
  // The cheaper members are picked on exact equality with 1.
  const bool fullIntensity = intensity == 1.0f;
  const bool unzoomed = zoom == 1.0f;
  switch (mode_) {
    case kPut:
      if (fullIntensity && unzoomed) {
        out.centerPut(sprite, x, y);
      } else if (fullIntensity) {
        out.zoomPut(sprite, x, y, zoom);
      } else if (unzoomed) {
        out.centerPutWeighted(sprite, x, y, weight);
      } else {
        out.zoomPutWeighted(sprite, x, y, zoom, weight);
      }
      break;
    case kAdd:
      if (fullIntensity && unzoomed) {
        out.centerAdd(sprite, x, y);
      } else if (fullIntensity) {
        out.zoomAdd(sprite, x, y, zoom);
      } else if (unzoomed) {
        out.centerAddWeighted(sprite, x, y, weight);
      } else {
        out.zoomAddWeighted(sprite, x, y, zoom, weight);
      }
      break;
    case kSub:
      // No unscaled or unweighted subtract exists: always the zoomed member.
      out.zoomSubWeighted(sprite, x, y, zoom, weight);
      break;
    case kInc:
      if (unzoomed) {
        out.centerIncWeighted(sprite, x, y, weight);
      } else {
        out.zoomIncWeighted(sprite, x, y, zoom, weight);
      }
      break;
    case kVague:
      waveWarp(out, sprite, intensity, zoom);
      break;
    default:
      break;
  }
}
