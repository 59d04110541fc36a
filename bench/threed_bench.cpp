// The 3D boxes: a 2000-triangle object in each drawing mode, with and
// without the radial blur; the explosion after its blast; loading a large
// object (file read, normals, edge table).

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "boxes/3d/VLM_BoxObjet3D.h"
#include "boxes/3d/VLM_Box_Explosion.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Fonction.h"
#include "script/shared_state.h"

namespace {

class Constant : public VLM_Fonction {
 public:
  explicit Constant(float value) : value_(value) {}
  float value() const override { return value_; }
  void set(float value) { value_ = value; }

 private:
  float value_;
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Writes an LWO2 file of the mesh and returns its name.
std::string writeObject(const std::string& tag, const std::vector<Vec3>& points,
                        const std::vector<Triangle>& triangles) {
  std::vector<uint8_t> pnts{'P', 'N', 'T', 'S'};
  put32(pnts, static_cast<uint32_t>(points.size() * 12));
  for (const Vec3& p : points) {
    put32(pnts, std::bit_cast<uint32_t>(p.x));
    put32(pnts, std::bit_cast<uint32_t>(p.y));
    put32(pnts, std::bit_cast<uint32_t>(p.z));
  }
  std::vector<uint8_t> pols{'P', 'O', 'L', 'S'};
  put32(pols, static_cast<uint32_t>(4 + triangles.size() * 8));
  pols.insert(pols.end(), {'F', 'A', 'C', 'E'});
  for (const Triangle& t : triangles) {
    put16(pols, 3);
    put16(pols, static_cast<uint32_t>(t.a));
    put16(pols, static_cast<uint32_t>(t.b));
    put16(pols, static_cast<uint32_t>(t.c));
  }
  std::vector<uint8_t> file{'F', 'O', 'R', 'M'};
  put32(file, static_cast<uint32_t>(4 + pnts.size() + pols.size()));
  file.insert(file.end(), {'L', 'W', 'O', '2'});
  file.insert(file.end(), pnts.begin(), pnts.end());
  file.insert(file.end(), pols.begin(), pols.end());
  const std::string name = "/tmp/velmor-bench-" + tag + "-" + std::to_string(getpid()) + ".lwo";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f != nullptr) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  return name;
}

// A bumpy sphere of radius about 1: rings x segments grid closed around.
std::string sphereObject(int32_t rings, int32_t segments) {
  std::vector<Vec3> points;
  std::vector<Triangle> triangles;
  for (int32_t r = 0; r <= rings; ++r) {
    const double theta = 3.14159265358979 * r / rings;
    for (int32_t s = 0; s < segments; ++s) {
      const double phi = 6.28318530717959 * s / segments;
      const double radius = 1.0 + 0.08 * std::sin(5 * phi) * std::sin(3 * theta);
      points.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                        static_cast<float>(radius * std::cos(theta)),
                        static_cast<float>(radius * std::sin(theta) * std::sin(phi))});
    }
  }
  for (int32_t r = 0; r < rings; ++r) {
    for (int32_t s = 0; s < segments; ++s) {
      const int32_t a = r * segments + s;
      const int32_t b = r * segments + (s + 1) % segments;
      triangles.push_back({a, b, a + segments});
      triangles.push_back({b, b + segments, a + segments});
    }
  }
  return writeObject("sphere" + std::to_string(triangles.size()), points, triangles);
}

// A flat grid of side x side points (side up to 256).
std::string gridObject(int32_t side) {
  std::vector<Vec3> points;
  std::vector<Triangle> triangles;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) points.push_back({x * 0.01f, y * 0.01f, 0.002f * ((x * y) % 13)});
  }
  for (int32_t y = 0; y + 1 < side; ++y) {
    for (int32_t x = 0; x + 1 < side; ++x) {
      const int32_t p = y * side + x;
      triangles.push_back({p, p + side, p + 1});
      triangles.push_back({p + 1, p + side, p + side + 1});
    }
  }
  return writeObject("grid" + std::to_string(triangles.size()), points, triangles);
}

// 2000 triangles: 20 rings of 50 segments.
void BM_Objet3D(benchmark::State& state) {
  resetSharedState();
  const std::string file = sphereObject(20, 50);
  VLM_BoxObjet3D box;
  box.init(file + " " + std::to_string(state.range(0)) + " " + std::to_string(state.range(1)));
  std::remove(file.c_str());
  VLM_Surface out(512, 256);
  VLM_Surface texture(256, 256);
  fillBenchPattern(texture);
  Constant ex(2.2f), ey(1.1f), ez(-1.6f), target(0.0f), on(1.0f);
  const FunctionArgs functions{&ex, &ey, &ez, &target, &target, &target, &on, &on};
  const InputArgs inputs{&texture};
  // The box draws over the frame without clearing it, and so does this
  // loop: the figure is the box's own work.
  for (auto _ : state) {
    box.process(out, functions, inputs);
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = box.mesh().triangleCount();
}
BENCHMARK(BM_Objet3D)
    ->ArgNames({"mode", "blur"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1});

void BM_ExplosionAfterBlast(benchmark::State& state) {
  resetSharedState();
  VLM_Box_Explosion box;
  VLM_Surface image(512, 256);
  VLM_Surface out(512, 256);
  fillBenchPattern(image);
  Constant clock(0.0f), on(1.0f);
  const FunctionArgs functions{&clock, &on, &on};
  const InputArgs inputs{&image};
  box.process(out, functions, inputs);  // the blast
  clock.set(0.6f);
  // The box draws over the frame without clearing it, and so does this
  // loop: the figure is the box's own work.
  for (auto _ : state) {
    box.process(out, functions, inputs);
    benchmark::DoNotOptimize(out.pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExplosionAfterBlast);

// Loading grows with the file, not with points x triangles: compare the
// two sizes (about 25 000 and 100 000 triangles). Timed in the default
// unit, like the memcpy, so that the ratios printed at the end are right.
void BM_LoadObject(benchmark::State& state) {
  const std::string file = gridObject(static_cast<int32_t>(state.range(0)));
  int32_t triangles = 0;
  for (auto _ : state) {
    VLM_BoxObjet3D box;
    box.init(file + " " + std::to_string(state.range(1)));
    triangles = box.mesh().triangleCount();
    benchmark::DoNotOptimize(box.mesh().vertexNormals.data());
  }
  std::remove(file.c_str());
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_LoadObject)
    ->ArgNames({"side", "mode"})
    ->Args({113, 2})
    ->Args({225, 2})
    ->Args({225, 0});

}  // namespace
