// Included inside each level region (which compiles its own copy): the
// band walk with its SSE2 sampling, over the level's Fill.

// Heights and colours of the band's 16 columns in row i, the band starting
// at map index first (its columns follow on without wrapping).
inline void sampleBand(const uint8_t* height, const uint32_t* texture, int32_t first, int32_t i,
                       const RowLight& light, int32_t* h, uint32_t* colour) {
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
}

// Bands of the landscape, each over all its rows.
template <class Fill>
[[gnu::always_inline]] inline void drawBands(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                                               const int32_t* rowOffset) {
  constexpr int32_t kMapWords = kMapSize * kMapSize;
  for (int32_t x0 = 0; x0 < kWidth; x0 += kBand) {
    uint32_t* band = work + x0 * kHeight;
    for (int32_t b = 0; b < kBand; ++b) {
      std::fill(band + b * kHeight, band + b * kHeight + kClearedRows, 0u);
    }
    int32_t prev[kBand];
    std::fill(prev, prev + kBand, kFirstRow);
    for (int32_t i = kFirstRow; i <= kLastRow; ++i) {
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
