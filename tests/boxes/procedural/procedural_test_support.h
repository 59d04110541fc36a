#pragma once
// Helpers for the procedural box tests: busy textures, scripts and a run of
// one box through velmor-render.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/VLM_Surface.h"
#include "support/busy_pictures.h"
#include "support/test_support.h"

namespace procedural_test {

// A texture whose every texel differs from its neighbours in all channels.
using ::fillBusy;

inline std::vector<uint32_t> busyPixels(int32_t width, int32_t height, uint32_t seed = 1u) {
  VLM_Surface surface(width, height);
  fillBusy(surface, seed);
  return std::vector<uint32_t>(surface.pixels, surface.pixels + surface.pixelCount());
}

inline std::string scriptWith(const std::string& boxes, const std::string& functions, const std::string& surfaces,
                              const std::string& wiring) {
  return "[VLM_FX_Generator]\n" + boxes + "[/VLM_FX_Generator]\n[VLM_Fonction]\n" + functions +
         "[/VLM_Fonction]\n[VLM_Surface]\n" + surfaces + "[/VLM_Surface]\n[CABLAGE]\n" + wiring + "[/CABLAGE]\n";
}

// Runs the script in `dir` at the given times and loads the last frame.
inline RunResult renderFrame(const TempDir& dir, const std::string& script, const std::string& times,
                             VLM_Surface& frame) {
  dir.write("demo.vlm", script);
  const RunResult result = runRender({"--script", "demo.vlm", "--times", times, "--out", "frame_%d.bmp"}, dir.path());
  const size_t last = static_cast<size_t>(std::count(times.begin(), times.end(), ','));
  if (result.exitCode == 0) loadBmpInto(frame, dir.file("frame_" + std::to_string(last) + ".bmp"));
  return result;
}

// True when the frame has at least `count` different pixel values: a
// picture rather than a flat fill.
inline bool hasVariety(const VLM_Surface& frame, size_t count) {
  std::vector<uint32_t> seen;
  for (int64_t i = 0; i < frame.pixelCount() && seen.size() < count; i += 97) {
    bool known = false;
    for (const uint32_t s : seen) known = known || s == frame.pixels[i];
    if (!known) seen.push_back(frame.pixels[i]);
  }
  return seen.size() >= count;
}

}  // namespace procedural_test
