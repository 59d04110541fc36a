// Voxel volume, lightning, lens ball and particle swarms, one frame each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "bench_support.h"
#include "boxes/3d/VLM_BoxParticules.h"
#include "boxes/3d/VLM_BoxParticules3D.h"
#include "boxes/procedural/VLM_BouleDeforme.h"
#include "boxes/procedural/VLM_BoxEclair.h"
#include "boxes/procedural/VLM_BoxVoxelEffect.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Fonction.h"
#include "script/shared_state.h"

namespace {

// A function whose value a benchmark can change between frames. FunctionArgs holds pointers to
// these objects, so the next process() sees a set() without the arguments being rebuilt.
class SettableFunction : public VLM_Fonction {
 public:
  explicit SettableFunction(float value) : value_(value) {}
  float value() const override { return value_; }
  void set(float value) { value_ = value; }

 private:
  float value_;
};

// A palette of 256 distinct colours in a temporary file, as the box only
// takes its palette from a file.
std::string writePalette() {
  const std::string name = "/tmp/velmor_effects_bench_" + std::to_string(getpid()) + ".act";
  FILE* file = std::fopen(name.c_str(), "wb");
  for (int i = 0; i < 256; ++i) {
    // The red byte alone keeps the 256 entries distinct. The cast wraps blue modulo 256: entry 40
    // becomes 40, 215, 24, since 280 - 256 is 24.
    const unsigned char rgb[3] = {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                                  static_cast<unsigned char>(i * 7)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
  return name;
}

void fillSprite(VLM_Surface& sprite) {
  // A soft round blob, black (transparent) in the corners.
  const int32_t half = sprite.width / 2;
  for (int32_t y = 0; y < sprite.height; ++y) {
    for (int32_t x = 0; x < sprite.width; ++x) {
      const int32_t d = (x - half) * (x - half) + (y - half) * (y - half);
      // The level falls with the squared distance, from 40 at the centre to 0 at the radius: in a
      // 16 x 16 sprite half is 8, and d = 32 gives 40 * 32 / 64 = 20. The test on d comes first
      // because the product is unsigned and a negative difference would wrap. Half serves both
      // axes, so the sprite must be square for the blob to be centred.
      const uint32_t level = d >= half * half ? 0u : 40u * (half * half - d) / (half * half);
      // The multiplication copies the level into all three colour bytes: 20 becomes 0x141414.
      sprite.at(x, y) = level * 0x010101u;
    }
  }
}

void BM_VoxelEffectFrame(benchmark::State& state) {
  const std::string palette = writePalette();
  VLM_BoxVoxelEffect box;
  box.init(palette);
  // init has to read the file before it is removed, and both happen ahead of the loop, so no file
  // work is timed.
  std::remove(palette.c_str());
  VLM_Surface out(512, 256);
  SettableFunction phase(1.3f);
  SettableFunction on(1.0f);
  const FunctionArgs functions{&phase, &on};
  const InputArgs inputs{};
  for (auto _ : state) {
    box.process(out, functions, inputs);
    phase.set(phase.value() + 0.01f);  // drift through the cube
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
}

void BM_EclairBoltFrame(benchmark::State& state) {
  // Reset on entry and again at the end, so that shared state does not carry over from earlier
  // benchmarks or into later ones.
  resetSharedState();
  VLM_BoxEclair box;
  VLM_Surface out(512, 256);
  fillBenchPattern(out);
  SettableFunction phase(0.0f);
  SettableFunction on(1.0f);
  const FunctionArgs functions{&phase, &on, &on};
  const InputArgs inputs{};
  for (auto _ : state) {
    box.process(out, functions, inputs);
    phase.set(phase.value() + 1.0f);  // beyond any interval: every frame strikes
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
  resetSharedState();
}

void BM_BouleDeformeR100(benchmark::State& state) {
  VLM_BouleDeforme box;
  VLM_Surface in(512, 256);
  VLM_Surface out(512, 256);
  fillBenchPattern(in);
  // The disc spans columns 156 to 356 and rows 28 to 228, so it lies wholly inside the frame and
  // no edge cuts it.
  SettableFunction cx(256.0f), cy(128.0f), radius(100.0f), on(1.0f);
  const FunctionArgs functions{&cx, &cy, &radius, &on};
  const InputArgs inputs{&in};
  for (auto _ : state) {
    box.process(out, functions, inputs);
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
}

void BM_ParticulesFlat100Sprite16(benchmark::State& state) {
  resetSharedState();
  VLM_BoxParticules box;
  box.init("100");
  VLM_Surface sprite(16, 16);
  fillSprite(sprite);
  VLM_Surface out(512, 256);
  SettableFunction phase(0.5f), amplitude(1.0f), on(1.0f);
  const FunctionArgs functions{&phase, &amplitude, &on, &on};
  const InputArgs inputs{&sprite};
  for (auto _ : state) {
    box.process(out, functions, inputs);
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
  resetSharedState();
}

void BM_Particules3D1000Sprite16(benchmark::State& state) {
  resetSharedState();
  VLM_BoxParticules3D box;
  box.init("1000");
  VLM_Surface sprite(16, 16);
  fillSprite(sprite);
  VLM_Surface out(512, 256);
  SettableFunction angle(0.3f), pull(0.3f), speed(4.0f), on(1.0f);
  const FunctionArgs functions{&angle, &pull, &speed, &on};
  const InputArgs inputs{&sprite};
  for (auto _ : state) {
    box.process(out, functions, inputs);
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
  resetSharedState();
}

// Registration runs during static initialisation, before main() parses the arguments. A filter
// that leaves out BM_Memcpy512KiB still times these, but no ratios are printed.
BENCHMARK(BM_VoxelEffectFrame);
BENCHMARK(BM_EclairBoltFrame);
BENCHMARK(BM_BouleDeformeR100);
BENCHMARK(BM_ParticulesFlat100Sprite16);
BENCHMARK(BM_Particules3D1000Sprite16);

}  // namespace
