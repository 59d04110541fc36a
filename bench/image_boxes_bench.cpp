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
// The angle turns by an eighth of a turn every frame. Its cost depends on
// it: near 0.8 (and 0.8 + pi) sixteen neighbours in a row read one or two
// source rows, at other angles up to sixteen, which spreads the reads, so a
// turning wave costs more on average than BM_WaveWarp's angle.
void BM_WaveWarpTurning(benchmark::State& state) {
  int frameNumber = 0;
  runOnFrame(state, [&frameNumber](VLM_Surface& frame, VLM_Surface& source) {
    const float angle = static_cast<float>(frameNumber++ % 8) * 0.785398f;
    VLM_BoxSprite::waveWarp(frame, source, 0.6f, angle);
  });
}

BENCHMARK(BM_XBlur);
BENCHMARK(BM_YBlurUniform);
BENCHMARK(BM_YBlurBrightening);
BENCHMARK(BM_Disperse);
BENCHMARK(BM_ParasitizeAmount1);
BENCHMARK(BM_WaveWarp);
BENCHMARK(BM_WaveWarpTurning);

}  // namespace
