/*
 * Times single whole-surface operations, which runOnFrame applies once per iteration to a 512 x
 * 256 frame. The frame is patterned only before the loop, so a pass works on the previous one's
 * result. Only the copy reads the second surface.
 */
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "raster/VLM_Surface.h"

namespace {

void BM_SurfaceClear(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& s, VLM_Surface&) { s.clear(); });
}
void BM_SurfaceCopy(benchmark::State& state) {
  // Both surfaces start with the same pattern, so the copy overwrites equal pixels.
  runOnFrame(state, [](VLM_Surface& s, VLM_Surface& source) { s.copy(source); });
}
void BM_SurfaceFade(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& s, VLM_Surface&) { s.fade(200); });
}
void BM_SurfaceInvert(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& s, VLM_Surface&) { s.invert(); });
}
void BM_SurfaceSubLevel(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& s, VLM_Surface&) { s.subLevel(3); });
}
void BM_SurfaceAddLevel(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& s, VLM_Surface&) { s.addLevel(3); });
}

BENCHMARK(BM_SurfaceClear);
BENCHMARK(BM_SurfaceCopy);
BENCHMARK(BM_SurfaceFade);
BENCHMARK(BM_SurfaceInvert);
BENCHMARK(BM_SurfaceSubLevel);
BENCHMARK(BM_SurfaceAddLevel);

}  // namespace
