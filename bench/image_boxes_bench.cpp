// Whole-frame passes of the blur, distortion and wave boxes on 512 x 256.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "boxes/image/VLM_BoxDispersion.h"
#include "boxes/image/VLM_BoxParasitize.h"
#include "boxes/image/VLM_BoxXBlur.h"
#include "boxes/image/VLM_BoxYBlur.h"
#include "boxes/procedural/VLM_BoxSprite.h"
#include "raster/VLM_Surface.h"

namespace {


void BM_XBlur(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& frame, VLM_Surface&) { VLM_BoxXBlur::horizontalBlurPass(frame, 0.3f); });
}
void BM_YBlurUniform(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& frame, VLM_Surface&) {
    VLM_BoxYBlur::verticalBlurPass(frame, 0.4f, VLM_BoxYBlur::Mode::Uniform);
  });
}
void BM_YBlurBrightening(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& frame, VLM_Surface&) {
    VLM_BoxYBlur::verticalBlurPass(frame, 0.4f, VLM_BoxYBlur::Mode::Brightening);
  });
}
void BM_Disperse(benchmark::State& state) {
  // The pattern's blue channel serves as the displacement map.
  runOnFrame(state,
             [](VLM_Surface& frame, VLM_Surface& source) { VLM_BoxDispersion::disperse(frame, source, source, 1.0f); });
}
void BM_ParasitizeAmount1(benchmark::State& state) {
  runOnFrame(state, [](VLM_Surface& frame, VLM_Surface&) { VLM_BoxParasitize::parasitize(frame, 1.0f); });
}
void BM_WaveWarp(benchmark::State& state) {
  runOnFrame(state,
             [](VLM_Surface& frame, VLM_Surface& source) { VLM_BoxSprite::waveWarp(frame, source, 0.6f, 0.8f); });
}

BENCHMARK(BM_XBlur);
BENCHMARK(BM_YBlurUniform);
BENCHMARK(BM_YBlurBrightening);
BENCHMARK(BM_Disperse);
BENCHMARK(BM_ParasitizeAmount1);
BENCHMARK(BM_WaveWarp);

}  // namespace
