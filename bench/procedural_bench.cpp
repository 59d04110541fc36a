// Procedural boxes at t = 1.3, whole frames and, for the node-grid boxes,
// the two halves of a frame: casting the 2145 node rays and filling the
// 8 x 8 blocks.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "bench_support.h"
#include "boxes/procedural/VLM_BoxDeformation.h"
#include "boxes/procedural/VLM_BoxFDBoule.h"
#include "boxes/procedural/VLM_BoxFDTunnel.h"
#include "boxes/procedural/VLM_BoxFDVoxel.h"
#include "boxes/procedural/VLM_BoxVoxelTunnel.h"
#include "boxes/procedural/VLM_BoxVoxelTwist.h"
#include "boxes/procedural/node_blocks/node_blocks.h"
#include "raster/VLM_Surface.h"
#include "raster/jpeg_writer.h"
#include "script/VLM_Fonction.h"

namespace {

// Whole frames and their two halves share this phase, so a box's rays and blocks figures can be
// set against its whole frame.
constexpr float kPhase = 1.3f;

class ConstantFunction : public VLM_Fonction {
 public:
  explicit ConstantFunction(float value) : value_(value) {}
  float value() const override { return value_; }

 private:
  float value_;
};

// A rolling grayscale height map written to a temporary file, as the boxes
// only take their maps from files.
std::string writeHeightMap(int32_t size) {
  VLM_Surface map(size, size);
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      // Levels run from 28 to 228 and fit the low byte without wrapping. The cast truncates, so x
      // = 16, y = 0 gives 227. The waves repeat about every 63 columns and 90 rows.
      map.at(x, y) = static_cast<uint32_t>(128.0 + 100.0 * std::sin(x * 0.1) * std::cos(y * 0.07));
    }
  }
  // The process id and the size keep concurrent runs, and the 512 and 256 maps of one run, in
  // separate files.
  const std::string fileName = "/tmp/velmor-bench-map-" + std::to_string(getpid()) + "-" + std::to_string(size) + ".jpg";
  writeSurfaceJpeg(fileName, map, 95, true);
  return fileName;
}

// Times whole frames of a box that its caller has already initialised. Slot 0 gets the phase,
// slots 1 to functionCount - 1 get 1.0 and the braces leave the rest null, so functionCount has to
// match what the box reads. The texture goes in as input 0.
template <class Box>
void runBox(benchmark::State& state, Box& box, int32_t textureWidth, int32_t textureHeight, int32_t functionCount) {
  VLM_Surface texture(textureWidth, textureHeight);
  fillBenchPattern(texture);
  VLM_Surface out(512, 256);
  ConstantFunction phase(kPhase);
  ConstantFunction half(0.5f);
  ConstantFunction on(1.0f);
  FunctionArgs functions{};
  InputArgs inputs{};
  inputs[0] = &texture;
  functions[0] = &phase;
  for (int32_t slot = 1; slot < functionCount; ++slot) functions[slot] = &on;
  // A count of five marks the deformation box, the one caller that passes it. Its slots become
  // 1.3, 0.5, 1, 1, 1, in line with computeRipple(kPhase, 0.5f, 1.0f) in the nodes benchmark.
  // Another box with five functions would get 0.5 here too.
  if (functionCount == 5) functions[1] = &half;  // deformation: amount
  for (auto _ : state) {
    box.process(out, functions, inputs);
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
}

void BM_ProcVoxelTunnel(benchmark::State& state) {
  const std::string map = writeHeightMap(512);
  VLM_BoxVoxelTunnel box;
  box.init(map);
  std::remove(map.c_str());
  runBox(state, box, 512, 512, 3);
}

void BM_ProcFDTunnel(benchmark::State& state) {
  VLM_BoxFDTunnel box;
  runBox(state, box, 256, 256, 2);
}

void BM_ProcFDBoule(benchmark::State& state) {
  VLM_BoxFDBoule box;
  runBox(state, box, 256, 256, 3);
}

void BM_ProcFDVoxel(benchmark::State& state) {
  VLM_BoxFDVoxel box;
  runBox(state, box, 256, 256, 3);
}

void BM_ProcDeformation(benchmark::State& state) {
  VLM_BoxDeformation box;
  runBox(state, box, 512, 256, 5);
}

void BM_ProcVoxelTwist(benchmark::State& state) {
  const std::string map = writeHeightMap(256);
  VLM_BoxVoxelTwist box;
  box.init(map);
  std::remove(map.c_str());
  runBox(state, box, 256, 256, 3);
}

// The two halves of the node-grid frames.
void BM_ProcFDTunnelRays(benchmark::State& state) {
  // The 2145 nodes are 65 x 33, the corners of the 64 x 32 blocks in a 512 x 256 frame. This
  // castRays fills a grid owned by the caller, where the other boxes keep their own and return it
  // from grid().
  NodeGrid grid;
  for (auto _ : state) {
    VLM_BoxFDTunnel::castRays(kPhase, grid);
    benchmark::DoNotOptimize(grid.u.data());
  }
}

void BM_ProcFDBouleRays(benchmark::State& state) {
  VLM_BoxFDBoule box;
  for (auto _ : state) {
    box.castRays(kPhase);
    benchmark::DoNotOptimize(box.grid().u.data());
  }
}

void BM_ProcFDVoxelRays(benchmark::State& state) {
  VLM_BoxFDVoxel box;
  for (auto _ : state) {
    box.castRays(kPhase);
    benchmark::DoNotOptimize(box.grid().u.data());
  }
}

// The wall's rays with the phase moving from frame to frame as in a demo:
// about one sine or cosine in ten goes to the C library, and which ones
// changes with every frame, where a fixed phase lets the branch predictor
// learn them.
void BM_ProcFDVoxelRaysMoving(benchmark::State& state) {
  VLM_BoxFDVoxel box;
  int32_t frame = 0;
  for (auto _ : state) {
    box.castRays(kPhase + 0.02f * static_cast<float>(frame));
    // Phases run from 1.3 to about 11.28 and start over after 500 frames. Deriving each from an
    // integer keeps rounding errors from adding up.
    frame = (frame + 1) % 500;
    benchmark::DoNotOptimize(box.grid().u.data());
  }
}

void BM_ProcDeformationNodes(benchmark::State& state) {
  VLM_BoxDeformation box;
  for (auto _ : state) {
    box.computeRipple(kPhase, 0.5f, 1.0f);
    benchmark::DoNotOptimize(box.grid().u.data());
  }
}

// Times block filling alone, over a grid computed once by the caller. drawNodeGrid receives the
// texture as a bare pointer and is not told its width, so Shading and textureWidth must agree:
// WideTextureShading goes with 512, the other two with 256.
template <class Shading>
void runBlocks(benchmark::State& state, const NodeGrid& grid, int32_t textureWidth) {
  VLM_Surface texture(textureWidth, 256);
  fillBenchPattern(texture);
  VLM_Surface out(512, 256);
  for (auto _ : state) {
    node_blocks::drawNodeGrid<Shading>(grid, texture.pixels, out);
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
}

void BM_ProcFDTunnelBlocks(benchmark::State& state) {
  NodeGrid grid;
  VLM_BoxFDTunnel::castRays(kPhase, grid);
  runBlocks<SignedShading>(state, grid, 256);
}

void BM_ProcFDBouleBlocks(benchmark::State& state) {
  VLM_BoxFDBoule box;
  box.castRays(kPhase);
  runBlocks<SaturatingShading>(state, box.grid(), 256);
}

void BM_ProcFDVoxelBlocks(benchmark::State& state) {
  VLM_BoxFDVoxel box;
  box.castRays(kPhase);
  runBlocks<SaturatingShading>(state, box.grid(), 256);
}

void BM_ProcDeformationBlocks(benchmark::State& state) {
  VLM_BoxDeformation box;
  box.computeRipple(kPhase, 0.5f, 1.0f);
  runBlocks<WideTextureShading>(state, box.grid(), 512);
}

// A filter such as Memcpy|ProcFDVoxel runs the baseline with the wall's whole frame, both its ray
// runs and its blocks.
BENCHMARK(BM_ProcVoxelTunnel);
BENCHMARK(BM_ProcFDTunnel);
BENCHMARK(BM_ProcFDBoule);
BENCHMARK(BM_ProcFDVoxel);
BENCHMARK(BM_ProcDeformation);
BENCHMARK(BM_ProcVoxelTwist);
BENCHMARK(BM_ProcFDTunnelRays);
BENCHMARK(BM_ProcFDTunnelBlocks);
BENCHMARK(BM_ProcFDBouleRays);
BENCHMARK(BM_ProcFDBouleBlocks);
BENCHMARK(BM_ProcFDVoxelRays);
BENCHMARK(BM_ProcFDVoxelRaysMoving);
BENCHMARK(BM_ProcFDVoxelBlocks);
BENCHMARK(BM_ProcDeformationNodes);
BENCHMARK(BM_ProcDeformationBlocks);

}  // namespace
