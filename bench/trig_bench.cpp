// Sines and cosines of whole arrays: vector_trig's fast path (its four-lane
// form with VELMOR_ISA=avx2) against the C library value by value, in
// batches of 68 values (a node row) over 33 rows of arguments like the
// wall's (a few hundred radians at most). Both report ns per value. Each
// iteration takes the next of 16 sets of arguments, as the wall's change
// from frame to frame: the same values over and over would let the branch
// predictor learn which lanes go to the library.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "math/vector_trig/vector_trig.h"

namespace {

constexpr int32_t kBatch = 68;
constexpr int32_t kBatches = 33;
constexpr int32_t kSets = 16;

std::vector<double> wallLikeArguments() {
  std::vector<double> values(kBatch * kBatches * kSets);
  uint32_t state = 12345u;
  for (double& value : values) {
    state = state * 1664525u + 1013904223u;
    value = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 100.0;
  }
  return values;
}

template <void (*kFunction)(const double*, double*, int32_t)>
void runBatches(benchmark::State& state) {
  const std::vector<double> args = wallLikeArguments();
  std::vector<double> results(kBatch * kBatches);
  int32_t set = 0;
  for (auto _ : state) {
    const double* setArgs = args.data() + set * kBatch * kBatches;
    for (int32_t batch = 0; batch < kBatches; ++batch) {
      kFunction(setArgs + batch * kBatch, results.data() + batch * kBatch, kBatch);
    }
    set = (set + 1) % kSets;
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_value"] =
      benchmark::Counter(static_cast<double>(kBatch * kBatches) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TrigSines(benchmark::State& state) { runBatches<vector_trig::sines>(state); }
void BM_TrigSinesLibrary(benchmark::State& state) { runBatches<vector_trig::sinesPlain>(state); }
void BM_TrigCosines(benchmark::State& state) { runBatches<vector_trig::cosines>(state); }
void BM_TrigCosinesLibrary(benchmark::State& state) { runBatches<vector_trig::cosinesPlain>(state); }

}  // namespace

BENCHMARK(BM_TrigSines);
BENCHMARK(BM_TrigSinesLibrary);
BENCHMARK(BM_TrigCosines);
BENCHMARK(BM_TrigCosinesLibrary);
