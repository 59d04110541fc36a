#include "boxes/3d/attractor_pull/attractor_pull.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

float between(TestRandom& random, float low, float high) {
  return low + (high - low) * static_cast<float>(random.next() >> 8) / 16777216.0f;
}

std::vector<float> scattered(uint32_t seed, int32_t points, float spread) {
  TestRandom random(seed);
  std::vector<float> coordinates(3 * static_cast<size_t>(points));
  for (float& c : coordinates) c = between(random, -spread, spread);
  return coordinates;
}

struct Case {
  const char* name;
  std::vector<float> positions;
  std::vector<float> attractors;
};

int32_t pointsIn(const std::vector<float>& coordinates) { return static_cast<int32_t>(coordinates.size() / 3); }

// The same double, or both not a number (the box treats every such pull
// alike).
bool sameForce(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

}  // namespace

TEST(AttractorPull, EveryTierGivesEachParticleThePlainSums) {
  const std::vector<float> curve = scattered(7u, 200, 200.0f);
  std::vector<Case> cases = {
      // Counts that leave a part of a vector over, and none at all.
      {"a swarm around the curve", scattered(1u, 37, 250.0f), curve},
      {"one particle", scattered(2u, 1, 250.0f), curve},
      {"a whole number of vectors", scattered(3u, 16, 250.0f), curve},
      {"no particles", {}, curve},
      // Weights that round to subnormal floats, and sums that overflow.
      {"far away", scattered(4u, 13, 3.0e9f), scattered(8u, 5, 1.0f)},
      {"a few attractors close by", scattered(5u, 11, 0.01f), scattered(9u, 3, 0.01f)},
  };
  // Particles exactly on an attractor: 0 times an infinite weight.
  Case onCurve{"on the attractors", scattered(6u, 9, 250.0f), curve};
  for (int32_t i = 0; i < 9; i += 2) {
    for (int c = 0; c < 3; ++c) onCurve.positions[3 * i + c] = curve[3 * (10 * i) + c];
  }
  cases.push_back(onCurve);

  std::string skips;
  for (const Case& c : cases) {
    const int32_t count = pointsIn(c.positions);
    std::vector<double> plain(3 * static_cast<size_t>(count) + 1);
    attractor_pull::pullForcesPlain(c.positions.data(), count, c.attractors.data(), pointsIn(c.attractors),
                                    plain.data());
    const TierSkips skipped =
        forEveryTier(attractor_pull::pullForcesTable(), [&](attractor_pull::PullForcesEntry tier, const char* name) {
          // One spare entry past the end, which no tier may write.
          std::vector<double> forces(3 * static_cast<size_t>(count) + 1, 12345.0);
          tier(c.positions.data(), count, c.attractors.data(), pointsIn(c.attractors), forces.data());
          for (int32_t k = 0; k < 3 * count; ++k) {
            ASSERT_TRUE(sameForce(forces[k], plain[k]))
                << c.name << ", " << name << ", particle " << k / 3 << ", axis " << k % 3 << ": " << forces[k]
                << " instead of " << plain[k];
          }
          EXPECT_EQ(forces.back(), 12345.0) << c.name << ", " << name;
        });
    if (!skipped.names.empty()) skips = skipped.message();
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}
