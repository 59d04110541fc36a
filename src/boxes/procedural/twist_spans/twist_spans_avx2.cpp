/*
 * Supplies the AVX2 steps that drawRows runs for each row of the voxel twist, all passing their
 * results on through one TwistRow. placeSamples fills x and light, and placeSpans turns
 * neighbouring samples into a step and an origin per span. spread then writes the texture column
 * and light of each visible part into u and l, and shade reads those to light the texels and store
 * the pixels. Each step reads what the one before it wrote, so their order is fixed.
 */
#include <algorithm>
#include <utility>

#include "boxes/procedural/twist_spans/twist_spans.h"
#include "boxes/procedural/twist_spans/twist_spans_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace twist_spans {
VELMOR_LEVEL_BEGIN(Avx2)

namespace {

// Stateless: drawRows takes this as a template argument and calls the static functions directly,
// while everything that lasts between them sits in TwistRow.
struct Avx2Steps {
  // Four samples at a time, with the very double operations of the plain
  // loop in the same order (each lane rounds as the scalar would).
  static inline void placeSamples(const TwistTables& tables,
                                                                  const FrameAngles& angles, TwistRow& row) {
    const __m256d g = _mm256_set1_pd(row.g);
    const __m128i across = _mm_set1_epi32(row.i - 128);
    const uint8_t* heights = tables.height + row.rowBase;
    // A normal is three floats, so the row's first one lies at three times its texel index.
    const float* normals = tables.normals + static_cast<size_t>(row.rowBase) * 3;
    // The last group may run past count, up to the next multiple of four: 90 samples are placed as
    // 92. The extra lanes read the padding of FrameAngles. Steps of four also keep the aligned
    // stores into row.x and row.light on 16-byte boundaries, provided the arrays start on one.
    for (int32_t k = 0; k < angles.count; k += 4) {
      const int32_t* column = angles.column + k;
      const __m128i height = _mm_setr_epi32(heights[column[0]], heights[column[1]], heights[column[2]], heights[column[3]]);
      const __m256d radius =
          _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.25), _mm256_cvtepi32_pd(height)), _mm256_set1_pd(64.0));
      const __m256d gc = _mm256_mul_pd(g, _mm256_loadu_pd(angles.cosine + k));
      // Truncation comes before the clamp. With g and the cosine at 1 and a height of 255, the
      // radius is 127.75 and 383.75 becomes column 383.
      const __m128i placed =
          _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(gc, radius), _mm256_set1_pd(256.0)));
      const __m128i x = _mm_min_epi32(_mm_max_epi32(placed, _mm_setzero_si128()), _mm_set1_epi32(511));
      _mm_store_si128(reinterpret_cast<__m128i*>(row.x + k), x);

      // Four normals (x, y, z and one float beyond) turned into x, y and z
      // of the four samples.
      __m128 n0f = _mm_loadu_ps(normals + column[0] * 3);
      __m128 n1f = _mm_loadu_ps(normals + column[1] * 3);
      __m128 n2f = _mm_loadu_ps(normals + column[2] * 3);
      // For texel 65535 the fourth float is at index 196608, one past the last normal, which is
      // why the table must carry a spare float.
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
      // All in wrapping 32-bit integers. With a light direction of cosine 1 and sine 0 and the
      // normal (0, 0, 1), nB is 400 and nA and nC are 0, so raw is -64000 and the light 250. The
      // arithmetic shift rounds down, so a raw of -1 still gives a light of 1.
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
  // quotientThroughDouble, lane by lane.
  static inline void placeSpans(const FrameAngles& angles, TwistRow& row) {
    const __m128i one = _mm_set1_epi32(1);
    // Span k joins samples k - 1 and k, hence the start at 1 and the unaligned loads. The span at
    // rightStart, which would join the two sweeps, is computed too, but walkSweep never asks for
    // it.
    for (int32_t k = 1; k < angles.count; k += 4) {
      const auto load = [](const int32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      };
      const __m128i xa = load(row.x + k - 1);
      const __m128i xb = load(row.x + k);
      const __m128i leftIsA = _mm_cmplt_epi32(xa, xb);
      const __m128i xLeft = _mm_min_epi32(xa, xb);
      // Samples that share a column would give a width of 0; raising it to 1 avoids the division
      // by zero, and such a span never widens the covered range, so it is not spread.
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
      // Steps are in 1/256 units and truncate toward zero: u going from 10 to 13 over columns 100
      // to 108 gives 768 / 8 = 96.
      const __m128i du = _mm256_cvttpd_epi32(
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm_slli_epi32(_mm_sub_epi32(uRight, uLeft), 8)), width));
      const __m128i dl = _mm256_cvttpd_epi32(
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm_slli_epi32(_mm_sub_epi32(lRight, lLeft), 8)), width));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.stepU + k), du);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.stepL + k), dl);
      // The origin is the span's value carried back to column 0, so spread needs only the absolute
      // column. In the same example it is 2560 - 9600 = -7040, and column 104 gets -7040 + 9984 =
      // 2944, which is 11.5. Any wraparound here cancels when the column's multiple is added back.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.originU + k),
                       _mm_sub_epi32(_mm_slli_epi32(uLeft, 8), _mm_mullo_epi32(xLeft, du)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.originL + k),
                       _mm_sub_epi32(_mm_slli_epi32(lLeft, 8), _mm_mullo_epi32(xLeft, dl)));
    }
  }

  // Eight columns at a time; lanes past the part are not stored.
  static inline void spread(TwistRow& row, int32_t k, int32_t first,
                                                            int32_t count) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i du = _mm256_set1_epi32(row.stepU[k]);
    const __m256i dl = _mm256_set1_epi32(row.stepL[k]);
    const __m256i originU = _mm256_set1_epi32(row.originU[k]);
    const __m256i originL = _mm256_set1_epi32(row.originL[k]);
    for (int32_t j = 0; j < count; j += 8) {
      const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(first + j), lanes);
      // With count 11 the second pass has 3 columns left and stores lanes 0 to 2. An unmasked
      // store would overwrite neighbouring columns that later spans, walked earlier, have already
      // filled.
      const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - j), lanes);
      _mm256_maskstore_epi32(row.u + first + j, inside, _mm256_add_epi32(originU, _mm256_mullo_epi32(column, du)));
      _mm256_maskstore_epi32(row.l + first + j, inside, _mm256_add_epi32(originL, _mm256_mullo_epi32(column, dl)));
    }
  }

  // Eight pixels at a time. Lanes past the end read spread columns that
  // may hold anything, but their texture index is masked like the plain
  // one, and they are not stored (masked lanes touch no memory, not even
  // past the surface's end).
  static inline void shade(uint32_t* line, const uint32_t* texture,
                                                           const TwistRow& row, int32_t first, int32_t end) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i base = _mm256_set1_epi32(row.rowBase);
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i texels = _mm256_set1_epi32(0xFFFF);
    // The loads are not masked, so row.u and row.l need readable room past the last column: a part
    // starting at column 510 reads entries 510 to 517.
    for (int32_t c = first; c < end; c += 8) {
      const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.u + c));
      const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.l + c));
      // The mask after the arithmetic shift wraps negative columns too: a u of -256 becomes -1 and
      // then texel 255 of the row.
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
      // l is the light times 256, so a light of 256 leaves a channel as it is, and the minimum
      // caps brighter results at 255. A channel of 200 under light 250 gives 200 * 64000 >> 16 =
      // 195. Red is not masked as green and blue are, so it takes in whatever the word holds above
      // bit 15.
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

#include "boxes/procedural/twist_spans/twist_spans_rows_walk.h"

}  // namespace

void drawTwistRowsAvx2(const TwistTables& tables, const FrameAngles& angles, const double* widths,
                       const int32_t* textureRows, uint32_t* pixels, const uint32_t* texture) {
  // One TwistRow serves the whole frame without being cleared between rows, so u and l still hold
  // older values outside the columns the current row's spans cover.
  drawRows<Avx2Steps>(tables, angles, widths, textureRows, pixels, texture);
}

VELMOR_LEVEL_END(Avx2)
}  // namespace twist_spans

#endif
