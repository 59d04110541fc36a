// Radial blur on the frame, and the blit family as the sprite and particle
// boxes use it: a 64 x 64 sprite at zoom 1.7, alone and 200 times per frame.
// The sprite figures also report ns per destination pixel written.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "raster/VLM_Surface.h"

namespace {

void BM_RadialBlur(benchmark::State& state) {
  VLM_Surface surface(512, 256);
  fillBenchPattern(surface);
  for (auto _ : state) {
    surface.radialBlur(256, 128);
    benchmark::DoNotOptimize(surface.pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RadialBlur);

constexpr float kSpriteZoom = 1.7f;
constexpr int32_t kSpriteSide = 64;

struct SpritePlacement {
  int32_t x;
  int32_t y;
};

// Destination pixels a zoomed sprite covers inside the frame (the sprite
// pattern has no transparent pixel, so every one of them is written).
int64_t coveredPixels(int32_t cx, int32_t cy) {
  const double half = kSpriteSide * static_cast<double>(kSpriteZoom) * 0.5;
  const int64_t x0 = std::max<int64_t>(static_cast<int32_t>(cx - half), 0);
  const int64_t x1 = std::min<int64_t>(static_cast<int32_t>(cx + half), 512);
  const int64_t y0 = std::max<int64_t>(static_cast<int32_t>(cy - half), 0);
  const int64_t y1 = std::min<int64_t>(static_cast<int32_t>(cy + half), 256);
  return std::max<int64_t>(x1 - x0, 0) * std::max<int64_t>(y1 - y0, 0);
}

// Rule 0 put, 1 put weighted, 2 add, 3 add weighted, 4 sub, 5 inc.
void drawSprite(VLM_Surface& frame, const VLM_Surface& sprite, int rule, int32_t x, int32_t y) {
  switch (rule) {
    case 0: frame.zoomPut(sprite, x, y, kSpriteZoom); break;
    case 1: frame.zoomPutWeighted(sprite, x, y, kSpriteZoom, 180); break;
    case 2: frame.zoomAdd(sprite, x, y, kSpriteZoom); break;
    case 3: frame.zoomAddWeighted(sprite, x, y, kSpriteZoom, 180); break;
    case 4: frame.zoomSubWeighted(sprite, x, y, kSpriteZoom, 180); break;
    default: frame.zoomIncWeighted(sprite, x, y, kSpriteZoom, 180); break;
  }
}

void runSprites(benchmark::State& state, int spriteCount) {
  const int rule = static_cast<int>(state.range(0));
  VLM_Surface frame(512, 256);
  fillBenchPattern(frame);
  VLM_Surface sprite(kSpriteSide, kSpriteSide);
  fillBenchPattern(sprite);
  for (int64_t i = 0; i < sprite.pixelCount(); ++i) sprite.pixels[i] |= 0x010101u;  // no transparent pixel

  // Spread over the frame, some sprites partly outside it.
  std::vector<SpritePlacement> placements;
  uint32_t seed = 4242u;
  int64_t pixelsPerFrame = 0;
  for (int i = 0; i < spriteCount; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int32_t x = spriteCount == 1 ? 256 : static_cast<int32_t>((seed >> 8) % 560u) - 24;
    seed = seed * 1664525u + 1013904223u;
    const int32_t y = spriteCount == 1 ? 128 : static_cast<int32_t>((seed >> 8) % 300u) - 22;
    placements.push_back({x, y});
    pixelsPerFrame += coveredPixels(x, y);
  }
  for (auto _ : state) {
    for (const SpritePlacement& p : placements) drawSprite(frame, sprite, rule, p.x, p.y);
    benchmark::DoNotOptimize(frame.pixels);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(pixelsPerFrame) * 1e-9,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void BM_Sprite64Zoom1_7(benchmark::State& state) { runSprites(state, 1); }
void BM_Sprites200Zoom1_7(benchmark::State& state) { runSprites(state, 200); }

// Arguments: 0 put, 1 put weighted, 2 add, 3 add weighted, 4 sub, 5 inc.
BENCHMARK(BM_Sprite64Zoom1_7)->DenseRange(0, 5);
BENCHMARK(BM_Sprites200Zoom1_7)->DenseRange(0, 5);

}  // namespace
