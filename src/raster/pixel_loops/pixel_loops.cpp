/*
 * Each public operation fetches its own kernel table, lets simd::pick choose an entry and calls
 * that entry with the caller's arguments unchanged. The tables are function-local statics, so each
 * is built on the first call that needs it and reused afterwards. Without VELMOR_X86 a table names
 * only its plain loop.
 */
#include "raster/pixel_loops/pixel_loops.h"

namespace pixel_loops {

const simd::KernelTable<ArgumentEntry>& fadeTable() {
  static const simd::KernelTable<ArgumentEntry> table{
      .plain = fadePlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::fadeSse2,
#endif
  };
  return table;
}

const simd::KernelTable<InvertEntry>& invertTable() {
  static const simd::KernelTable<InvertEntry> table{
      .plain = invertPlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::invertSse2,
#endif
  };
  return table;
}

const simd::KernelTable<ArgumentEntry>& subLevelTable() {
  // Three of the tables share one entry type, so the compiler would accept another operation's
  // kernel here.
  static const simd::KernelTable<ArgumentEntry> table{
      .plain = subLevelPlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::subLevelSse2,
#endif
  };
  return table;
}

const simd::KernelTable<ArgumentEntry>& addLevelTable() {
  static const simd::KernelTable<ArgumentEntry> table{
      .plain = addLevelPlain,
#if defined(VELMOR_X86)
      .sse2 = sse2::addLevelSse2,
#endif
  };
  return table;
}

void fade(uint32_t* pixels, int64_t count, int32_t factor) { simd::pick(fadeTable())(pixels, count, factor); }

void invert(uint32_t* pixels, int64_t count) { simd::pick(invertTable())(pixels, count); }

void subLevel(uint32_t* pixels, int64_t count, int32_t level) { simd::pick(subLevelTable())(pixels, count, level); }

void addLevel(uint32_t* pixels, int64_t count, int32_t level) { simd::pick(addLevelTable())(pixels, count, level); }

}  // namespace pixel_loops
