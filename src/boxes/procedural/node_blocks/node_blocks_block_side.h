// Included inside a level region (AVX2 and up), which compiles its own copy.
//
// One side of a block (a node column between node rows by and by + 1) for
// the eight pixel rows: top + y * ((bottom - top) >> 3), wrapped. Wrapped
// additions of a step y times equal one wrapped multiplication, so the row
// starts are formed directly instead of by repeated adds.
inline __m256i blockSide(const int32_t* plane, int32_t col, int32_t by, __m256i rows) {
  const int32_t top = plane[NodeGrid::index(col, by)];
  const int32_t step = shiftedWrappedDifference(plane[NodeGrid::index(col, by + 1)], top, 3);
  return _mm256_add_epi32(_mm256_set1_epi32(top), _mm256_mullo_epi32(_mm256_set1_epi32(step), rows));
}
