#include "boxes/procedural/voxel_march/voxel_march.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

constexpr int32_t kVoxels = 64 * 64 * 64;
constexpr int32_t kRays = 128;

struct Case {
  const char* name;
  uint32_t seed;
  // Starts and steps drawn from -limit .. limit - 1 (16.16 voxel units).
  int64_t startLimit;
  int64_t stepLimit;
};

std::vector<int32_t> raysOf(const Case& c) {
  TestRandom random(c.seed);
  std::vector<int32_t> rays(6 * kRays);
  for (int32_t k = 0; k < 6 * kRays; ++k) {
    const int64_t limit = k < 3 * kRays ? c.startLimit : c.stepLimit;
    rays[k] = static_cast<int32_t>(static_cast<int64_t>(random.next() % static_cast<uint64_t>(2 * limit)) - limit);
  }
  return rays;
}

}  // namespace

TEST(VoxelMarch, EveryTierAveragesTheVoxelsThePlainMarchPasses) {
  std::vector<uint32_t> volume(kVoxels);
  fillBusy(volume.data(), kVoxels, 11u);
  const Case cases[] = {
      // The box's own range: a few voxels per ray around the camera.
      {"short rays near the centre", 1u, int64_t{80} << 16, 6144},
      // Coordinates on both sides of zero and far out: the volume repeats.
      {"rays across the repeats", 2u, int64_t{3000} << 16, int64_t{3} << 16},
      // Positions that wrap around 32 bits during the march.
      {"rays that wrap around", 3u, int64_t{1} << 31, int64_t{1} << 30},
  };
  std::string skips;
  for (const Case& c : cases) {
    const std::vector<int32_t> rays = raysOf(c);
    std::vector<uint32_t> plain(kRays);
    voxel_march::marchRaysPlain(volume.data(), rays.data(), kRays, plain.data());
    const TierSkips skipped =
        forEveryTier(voxel_march::marchRaysTable(), [&](voxel_march::MarchRaysEntry tier, const char* name) {
          std::vector<uint32_t> colours(kRays + 1, 0xDEADBEEFu);
          tier(volume.data(), rays.data(), kRays, colours.data());
          for (int32_t r = 0; r < kRays; ++r) {
            ASSERT_EQ(colours[r], plain[r]) << c.name << ", " << name << ", ray " << r;
          }
          EXPECT_EQ(colours[kRays], 0xDEADBEEFu) << c.name << ", " << name << ": wrote past the last ray";
        });
    if (!skipped.names.empty()) skips = skipped.message();
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}
