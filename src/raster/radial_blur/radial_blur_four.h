// Four octant pixels in one SSE2 vector: the helpers both vector tiers use.
// Included inside a level region (after every other header), so that each
// level compiles its own copy in its own namespace; it includes nothing
// itself. Not every tier uses every helper.

[[maybe_unused]] __m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
[[maybe_unused]] void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// F for the minors first..first + 3 (all below major) as 32-bit lanes.
[[maybe_unused]] __m128i fractionsOf(const FractionTable& table, int32_t major, int32_t first) {
  const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&table.entries[major][first]));
  return _mm_unpacklo_epi16(packed, _mm_setzero_si128());
}

// Four 32-bit fractions (each below 65536) spread over the channel lanes of
// two pixels, 0 in the spare-byte lanes.
__m128i spreadFractions(__m128i twoFractions) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(twoFractions, _MM_SHUFFLE(3, 0, 0, 0)), _MM_SHUFFLE(3, 0, 0, 0));
}

// octantPixel for four pixels. Both neighbour weights are below 65536 (the
// minor side is at least 1 and below the major side, so 128 <= F < 65536),
// so each share is the high half of a 16-bit product; the sum is at most
// 515 and the pack saturates it to 255.
[[gnu::always_inline]] inline __m128i octantFour(__m128i straight, __m128i diagonal, __m128i own, __m128i fractions) {
  const __m128i zero = _mm_setzero_si128();
  constexpr auto g = static_cast<int16_t>(kGlowFactor);
  const __m128i glowFactor = _mm_set_epi16(0, g, g, g, 0, g, g, g);
  const __m128i fractionFront = spreadFractions(_mm_unpacklo_epi32(fractions, zero));
  const __m128i fractionBack = spreadFractions(_mm_unpackhi_epi32(fractions, zero));
  // 65536 - F wraps to itself in 16 bits; the spare lanes stay 0.
  const __m128i restFront = _mm_sub_epi16(zero, fractionFront);
  const __m128i restBack = _mm_sub_epi16(zero, fractionBack);
  const __m128i front = _mm_add_epi16(
      _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(diagonal, zero), fractionFront),
                    _mm_mulhi_epu16(_mm_unpacklo_epi8(straight, zero), restFront)),
      _mm_mulhi_epu16(_mm_unpacklo_epi8(own, zero), glowFactor));
  const __m128i back = _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(diagonal, zero), fractionBack),
                                                   _mm_mulhi_epu16(_mm_unpackhi_epi8(straight, zero), restBack)),
                                     _mm_mulhi_epu16(_mm_unpackhi_epi8(own, zero), glowFactor));
  return _mm_packus_epi16(front, back);
}

[[maybe_unused]] __m128i reversed(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)); }
