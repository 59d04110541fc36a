#include "boxes/3d/glow_lines/glow_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

using glow_lines::GlowLine;

constexpr int32_t kPixels = glow_lines::kFrameWidth * glow_lines::kFrameHeight;

float between(TestRandom& random, float low, float high) {
  return low + (high - low) * static_cast<float>(random.next() >> 8) / 16777216.0f;
}

// Lines of every slope, many running off the frame, with faint, full and
// out-of-range intensities, plus the special cases: a point, diagonals
// (|dx| = |dy|), lines along the frame's edges.
std::vector<GlowLine> busyLines(uint32_t seed, int32_t count) {
  TestRandom random(seed);
  std::vector<GlowLine> lines;
  for (int32_t i = 0; i < count; ++i) {
    const float x0 = between(random, -200.0f, 700.0f);
    const float y0 = between(random, -150.0f, 400.0f);
    // Short lines mostly, as the wireframe draws them, some long.
    const float reach = i % 5 == 0 ? 600.0f : 40.0f;
    const float x1 = x0 + between(random, -reach, reach);
    const float y1 = y0 + between(random, -reach, reach);
    const int32_t intensity = static_cast<int32_t>(random.next() % 300) - 10;
    lines.push_back({x0, y0, x1, y1, i % 3 == 0 ? intensity % 24 : intensity});
  }
  lines.push_back({100.0f, 100.0f, 100.0f, 100.0f, 200});
  lines.push_back({10.0f, 10.0f, 200.0f, 200.0f, 180});
  lines.push_back({300.0f, 20.5f, 200.0f, 120.5f, 90});
  lines.push_back({0.0f, 1.5f, 511.0f, 254.0f, 255});
  lines.push_back({-3.0f, 253.6f, 515.0f, 253.4f, 1000});
  lines.push_back({509.4f, -10.0f, 509.6f, 300.0f, 77});
  return lines;
}

std::vector<uint32_t> busyFrame(uint32_t seed) {
  std::vector<uint32_t> frame(kPixels);
  fillBusy(frame.data(), kPixels, seed);
  return frame;
}

}  // namespace

TEST(GlowLines, EveryTierLightsThePlainPixels) {
  const struct {
    const char* name;
    uint32_t seed;
    int32_t lines;
  } cases[] = {{"a few lines", 1u, 12}, {"a busy wireframe", 2u, 3000}};
  std::string skips;
  for (const auto& c : cases) {
    const std::vector<GlowLine> lines = busyLines(c.seed, c.lines);
    std::vector<uint32_t> plain = busyFrame(c.seed);
    glow_lines::drawGlowLinesPlain(plain.data(), lines.data(), static_cast<int32_t>(lines.size()));
    const TierSkips skipped =
        forEveryTier(glow_lines::drawGlowLinesTable(), [&](glow_lines::DrawGlowLinesEntry tier, const char* name) {
          std::vector<uint32_t> frame = busyFrame(c.seed);
          tier(frame.data(), lines.data(), static_cast<int32_t>(lines.size()));
          for (int32_t i = 0; i < kPixels; ++i) {
            ASSERT_EQ(frame[i], plain[i]) << c.name << ", " << name << ", pixel (" << i % 512 << ", " << i / 512
                                          << ")";
          }
        });
    if (!skipped.names.empty()) skips = skipped.message();
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}

// The wireframe draws its edges in file order rather than painting order:
// the glow adds with a cap, so the order of the lines does not matter.
TEST(GlowLines, LinesInAnotherOrderLightTheSamePixels) {
  std::vector<GlowLine> lines = busyLines(3u, 800);
  std::vector<uint32_t> forward = busyFrame(3u);
  glow_lines::drawGlowLinesPlain(forward.data(), lines.data(), static_cast<int32_t>(lines.size()));
  std::reverse(lines.begin(), lines.end());
  // Each line also from its other end.
  for (GlowLine& line : lines) line = {line.x1, line.y1, line.x0, line.y0, line.intensity};
  std::vector<uint32_t> backward = busyFrame(3u);
  glow_lines::drawGlowLinesPlain(backward.data(), lines.data(), static_cast<int32_t>(lines.size()));
  for (int32_t i = 0; i < kPixels; ++i) ASSERT_EQ(backward[i], forward[i]) << "pixel " << i;
}
