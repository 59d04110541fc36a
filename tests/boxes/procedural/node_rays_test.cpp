/*
 * Holds the row form of the node rays to the scalar nodeRay in two steps: the plain row is
 * compared with single calls, then the tiers are compared with the plain row. Both tests go
 * through the same four camera bases and demand exact equality, so a tier may not round
 * differently from the scalar code.
 */
#include "boxes/procedural/node_rays/node_rays.h"

#include <gtest/gtest.h>

#include "boxes/procedural/camera_basis.h"
#include "support/kernel_tiers.h"

namespace {

// Level, tilted and rolled screens, and a forward vector along an axis of
// the screen (rays through the centre then have a zero component).
const CameraAxes kAxes[] = {
    {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.8f, 0.0f, 0.6f}, {0.0f, 1.0f, 0.0f}, {-0.6f, 0.05f, 0.8f}},
    {{0.6f, 0.8f, 0.0f}, {-0.8f, 0.6f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    {{0.0f, 0.70710677f, 0.70710677f}, {0.0f, -0.70710677f, 0.70710677f}, {1.0f, 0.0f, 0.0f}},
};

}  // namespace

TEST(NodeRays, PlainRowIsNodeRayWidened) {
  node_rays::NodeRayRow row;
  for (const CameraAxes& axes : kAxes) {
    node_rays::nodeRayRowPlain(axes, 40, row);
    for (int32_t lane = 0; lane < node_rays::kNodeRowLanes; ++lane) {
      // Lanes are nodes 8 pixels apart, so lane 3 holds the ray through x = 24.
      const Vec3f ray = nodeRay(axes, lane * 8, 40);
      // Widening a float to double loses nothing, so exact comparison is right here and no
      // tolerance is needed.
      EXPECT_EQ(row.x[lane], static_cast<double>(ray.x)) << lane;
      EXPECT_EQ(row.y[lane], static_cast<double>(ray.y)) << lane;
      EXPECT_EQ(row.z[lane], static_cast<double>(ray.z)) << lane;
    }
  }
}

TEST(NodeRays, EveryTierGivesThePlainRows) {
  const TierSkips skipped =
      forEveryTier(node_rays::nodeRayRowTable(), [](node_rays::NodeRayRowEntry tier, const char* name) {
        for (const CameraAxes& axes : kAxes) {
          // The end value is included: 33 node rows, from 0 to 256.
          for (int32_t gy = 0; gy <= 256; gy += 8) {
            node_rays::NodeRayRow plain;
            node_rays::NodeRayRow fast;
            node_rays::nodeRayRowPlain(axes, gy, plain);
            tier(axes, gy, fast);
            for (int32_t lane = 0; lane < node_rays::kNodeRowLanes; ++lane) {
              ASSERT_EQ(fast.x[lane], plain.x[lane]) << "gy " << gy << ", lane " << lane << ", " << name;
              ASSERT_EQ(fast.y[lane], plain.y[lane]) << "gy " << gy << ", lane " << lane << ", " << name;
              ASSERT_EQ(fast.z[lane], plain.z[lane]) << "gy " << gy << ", lane " << lane << ", " << name;
            }
          }
        }
      });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}
