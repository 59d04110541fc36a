#pragma once
// Runs a check once for every tier a kernel has, against its plain entry:
// check(entry, tierName). Tiers above what this processor can run are
// reported as skipped (through the returned list), never run at a lower
// level.

#include <string>
#include <vector>

#include "simd/cpu_features.h"
#include "simd/kernel_table.h"

struct TierSkips {
  std::vector<std::string> names;
  std::string message() const {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text + " not on this processor";
  }
};

template <class Entry, class Check>
TierSkips forEveryTier(const simd::KernelTable<Entry>& table, Check check) {
  using cpu_features::Level;
  const Level processor = cpu_features::level();
  TierSkips skipped;
  const struct {
    Entry entry;
    const char* name;
    Level needs;
  } tiers[] = {{table.scalar, "Scalar", Level::kBaseline},
               {table.sse2, "Sse2", Level::kBaseline},
               {table.avx2, "Avx2", Level::kAvx2},
               {table.avx512, "Avx512", Level::kAvx512}};
  for (const auto& tier : tiers) {
    if (tier.entry == nullptr) continue;
    if (tier.needs > processor) {
      skipped.names.push_back(tier.name);
      continue;
    }
    check(tier.entry, tier.name);
  }
  return skipped;
}
