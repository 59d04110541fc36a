#pragma once
// A kernel's entries, one per tier it has, and the choice among them.
//
// Tiers, in the words used everywhere:
//   Plain   the reference loop that states the arithmetic; every table has
//           it (scripts/check-kernels.sh fails on a table without one).
//   Scalar  the same results, optimised without vectors.
//   Sse2, Avx2, Avx512  the same results with that instruction set.
// The entry point of a kernel carries the bare name (dispersion::disperse);
// its tiers carry the tier (dispersePlain, sse2::disperseSse2, ...).
//
// A kernel keeps one KernelTable per entry signature, in its NAME.cpp: a
// function that returns a reference to one static table, written with
// designated initialisers, the level tiers under VELMOR_X86:
//
//   const simd::KernelTable<DisperseEntry>& disperseTable() {
//     static const simd::KernelTable<DisperseEntry> table{
//         .plain = dispersePlain,
//         .scalar = disperseScalar,
//   #if defined(VELMOR_X86)
//         .sse2 = sse2::disperseSse2,
//         .avx2 = avx2::disperseAvx2,
//   #endif
//     };
//     return table;
//   }
//
// Its entry point calls pick(table), which returns the highest tier the
// level in effect allows (cpu_features::level(): the processor's best,
// capped once by VELMOR_ISA). Tiers a kernel does not have are left null.

#include "simd/cpu_features.h"

namespace simd {

template <class Entry>
struct KernelTable {
  Entry plain = nullptr;
  Entry scalar = nullptr;
  Entry sse2 = nullptr;
  Entry avx2 = nullptr;
  Entry avx512 = nullptr;
};

template <class Entry>
Entry pick(const KernelTable<Entry>& table) {
  const cpu_features::Level level = cpu_features::level();
  if (level >= cpu_features::Level::kAvx512 && table.avx512 != nullptr) return table.avx512;
  if (level >= cpu_features::Level::kAvx2 && table.avx2 != nullptr) return table.avx2;
  if (table.sse2 != nullptr) return table.sse2;
  if (table.scalar != nullptr) return table.scalar;
  return table.plain;
}

}  // namespace simd
