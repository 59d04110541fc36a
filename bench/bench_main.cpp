// Benchmark driver. Every figure is reported as a ratio to BM_Memcpy512KiB,
// the copy of one 512 x 256 frame measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "simd/cpu_features.h"

namespace {

void BM_Memcpy512KiB(benchmark::State& state) {
  std::vector<uint32_t> source(512 * 256, 0x123456u);
  std::vector<uint32_t> destination(512 * 256);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy512KiB);

// Prints the usual console table, then each benchmark's ratio to the memcpy.
// With --benchmark_repetitions the ratios are those of the medians, which
// a shared machine moves far less than single runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // In nanoseconds, whatever unit a benchmark reports in.
      const double nanoseconds = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = nanoseconds;
      } else if (run.run_type == Run::RT_Iteration && run.iterations != 0) {
        times_[run.benchmark_name()] = nanoseconds;
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::map<std::string, double>& times = medians_.empty() ? times_ : medians_;
    const auto baseline = times.find("BM_Memcpy512KiB");
    if (baseline == times.end() || baseline->second <= 0.0) return;
    std::printf("\nRatio to memcpy of the 512 KiB frame (%s%.1f ns):\n", medians_.empty() ? "" : "medians, ",
                baseline->second);
    for (const auto& [name, time] : times) {
      std::printf("  %-60s %8.2f\n", name.c_str(), time / baseline->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string levelError = cpu_features::capFromEnvironment();
  if (!levelError.empty()) {
    std::fprintf(stderr, "velmor_bench: %s\n", levelError.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
