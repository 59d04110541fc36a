/*
 * Checks the camera and the rays behind two boxes that draw a texture on a ball and on walls. A
 * forward vector becomes a set of axes, grid nodes get rays from them, and a hit becomes a texture
 * position and a brightness in a NodeGrid. The basis is kept between casts in shared state, so
 * tests that cast through a box reset it first. Fast node loops are compared with the plain loops,
 * value for value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "boxes/procedural/VLM_BoxFDBoule.h"
#include "boxes/procedural/VLM_BoxFDVoxel.h"
#include "boxes/procedural/camera_basis.h"
#include "procedural_test_support.h"
#include "simd/cpu_features.h"
#include "script/shared_state.h"
#include "support/instruction_levels.h"
#include "support/kernel_tiers.h"
#include "boxes/procedural/ball_rays/ball_rays.h"
#include "boxes/procedural/wall_rays/wall_rays.h"

namespace {

void expectVec(const Vec3f& got, float x, float y, float z, const char* what) {
  EXPECT_EQ(got.x, x) << what;
  EXPECT_EQ(got.y, y) << what;
  EXPECT_EQ(got.z, z) << what;
}

bool isFinite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(CameraBasis, BallAtPhaseZeroLooksAlongMinusXRolledHalfATurn) {
  CameraBasisState state;
  const Vec3f forward = VLM_BoxFDBoule::forwardAt(0.0f);
  expectVec(forward, -1.0f, 0.0f, 0.0f, "forward");
  buildCameraBasis(state, forward, 0.0);
  expectVec(state.right, 0.0f, -1.0f, 0.0f, "right");
  expectVec(state.up, 0.0f, 0.0f, -1.0f, "up");
  EXPECT_EQ(state.rollCos, -1.0f);
  EXPECT_EQ(state.rollSin, 0.0f);
  // The sign matters: atan2(-0, -1) is -pi, the opposite roll angle, and EXPECT_EQ above takes
  // both zeros as equal.
  EXPECT_FALSE(std::signbit(state.rollSin));  // atan2(+0, -1) is +pi
  EXPECT_EQ(state.cosTheta, -1.0);
}

TEST(CameraBasis, ForwardAlongZReusesTheStoredBasis) {
  CameraBasisState state;
  // A first forward vector off the z axis leaves a usable basis in the state; (0.6, 0, 0.8) has
  // length 1.
  buildCameraBasis(state, {0.6f, 0.0f, 0.8f}, 0.0);
  const CameraBasisState before = state;
  // Forward along z does not update the state: the stored axes and the returned ones both still
  // hold the previous forward vector.
  const CameraAxes axes = buildCameraBasis(state, {0.0f, 0.0f, 1.0f}, 0.0);
  expectVec(state.forward, before.forward.x, before.forward.y, before.forward.z, "forward");
  expectVec(state.right, before.right.x, before.right.y, before.right.z, "right");
  expectVec(state.up, before.up.x, before.up.y, before.up.z, "up");
  expectVec(axes.forward, 0.6f, 0.0f, 0.8f, "forward in force");
}

TEST(CameraBasis, ForwardAlongZOnTheFirstFrameTakesTheWorldXAndZAxes) {
  CameraBasisState state;
  // The fresh state has no earlier basis to reuse, so fixed axes stand in. The finite checks below
  // would fail if a zero-length vector were normalised into NaN.
  const CameraAxes axes = buildCameraBasis(state, {0.0f, 0.0f, -1.0f}, 0.0);
  expectVec(state.right, 1.0f, 0.0f, 0.0f, "right");
  expectVec(state.up, 0.0f, 0.0f, 1.0f, "up");
  EXPECT_TRUE(isFinite(axes.sx));
  EXPECT_TRUE(isFinite(axes.sy));
  EXPECT_TRUE(isFinite(nodeRay(axes, 8, 8)));
}

TEST(CameraBasis, WithoutExtraRollTheScreenHorizontalIsLevel) {
  for (const float t : {0.0f, 1.3f, 7.0f, 40.0f}) {
    CameraBasisState state;
    const CameraAxes axes = buildCameraBasis(state, VLM_BoxFDVoxel::forwardAt(t), 0.0);
    // An sx without a y part means the screen's horizontal runs level; the tolerance absorbs float
    // rounding.
    EXPECT_NEAR(axes.sx.y, 0.0f, 1e-6f) << t;
  }
}

TEST(FDBoule, CentreNodeAtPhaseZeroShowsTexelColumn255) {
  resetSharedState();
  VLM_BoxFDBoule box;
  box.castRays(0.0f);
  const int32_t centre = NodeGrid::index(32, 16);
  // 16777215 is 256 * 65536 - 1, so the whole part above the low 16 bits is 255, the last of 256
  // columns.
  EXPECT_EQ(box.grid().u[centre], 16777215);
  EXPECT_EQ(box.grid().v[centre], 0);
  EXPECT_EQ(box.grid().brightness[centre], 0);
}

TEST(FDBoule, EveryNodeHitsFromInsideTheBall) {
  resetSharedState();
  VLM_BoxFDBoule box;
  for (const float t : {0.0f, 1.3f, 17.5f, 300.0f}) {
    box.castRays(t);
    // Brightness 0 marks a hit, since a miss would give 256; from inside a closed ball no
    // direction can miss.
    EXPECT_TRUE(std::all_of(box.grid().brightness.begin(), box.grid().brightness.end(), [](int32_t b) { return b == 0; }))
        << t;
  }
  // A ray from outside that passes the ball misses: the fixed miss values.
  const NodeValue miss = ball_rays::castSphereRay({0.0f, 1.0f, 0.0f}, {6000.0f, 0.0f, 0.0f});
  EXPECT_EQ(miss.u, 0x7F000000);
  EXPECT_EQ(miss.v, 0x7F000000);
  EXPECT_EQ(miss.brightness, 256);
}

TEST(FDVoxel, WallNodesTable) {
  struct Case {
    const char* name;
    Vec3f n;
    NodeValue expected;
  };
  const Vec3f cam{0.0f, 320.0f, 0.0f};
  // With the camera's x and z at 0, the rays straight up and straight down both give texture
  // position (0, 0). The parallel ray meets neither plane and gets fixed values instead.
  const Case cases[] = {
      {"parallel to the planes is white", {1.0f, 0.0f, 0.0f}, {0x7F00, 0x7F00, 0xFF00}},
      {"straight up onto a flat spot", {0.0f, 1.0f, 0.0f}, {0, 0, 0}},
      {"straight down onto a flat spot", {0.0f, -1.0f, 0.0f}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const NodeValue got = wall_rays::castWallRay(c.n, cam);
    EXPECT_EQ(got.u, c.expected.u) << c.name;
    EXPECT_EQ(got.v, c.expected.v) << c.name;
    EXPECT_EQ(got.brightness, c.expected.brightness) << c.name;
  }
  // Nearly parallel: very far away, so white.
  EXPECT_EQ(wall_rays::castWallRay({0.9999995f, 0.001f, 0.0f}, cam).brightness, 0xFF00);
}

TEST(FDVoxel, BrightnessByDistanceTable) {
  struct Case {
    double d;
    int32_t lift;
  };
  // The lift is one level per 20 units, truncated and capped: 5099 / 20 = 254.95 gives 254, and
  // 5100 gives 255.
  const Case cases[] = {{0.0, 0}, {100.0, 5}, {5099.0, 254}, {5100.0, 255}, {1e12, 255}};
  for (const Case& c : cases) EXPECT_EQ(wall_rays::brightnessForDistance(c.d), c.lift) << c.d;
}

TEST(BallAndWall, DoNothingWithoutSwitchesOrWithSurfacesTooSmall) {
  resetSharedState();
  VLM_BoxFDBoule ball;
  VLM_BoxFDVoxel wall;
  VLM_Box* boxes[] = {&ball, &wall};
  struct Case {
    const char* name;
    int32_t outWidth, outHeight, textureWidth, textureHeight;
    float switchValue;
  };
  // Each row breaks one condition and keeps the others valid, so a check that stops working shows
  // up by name.
  const Case cases[] = {
      {"second switch off", 512, 256, 256, 256, 0.0f},
      {"output too small", 256, 256, 256, 256, 1.0f},
      {"texture too small", 512, 256, 128, 256, 1.0f},
  };
  for (VLM_Box* box : boxes) {
    for (const Case& c : cases) {
      VLM_Surface texture(c.textureWidth, c.textureHeight);
      VLM_Surface out(c.outWidth, c.outHeight);
      std::fill(out.pixels, out.pixels + out.pixelCount(), 0x123456u);
      FixedFunction t(1.3f);
      FixedFunction on(1.0f);
      FixedFunction sw(c.switchValue);
      box->process(out, functionArgs({&t, &on, &sw}), inputArgs({&texture}));
      // Counting the marker over the whole surface catches even a single stray write.
      EXPECT_EQ(std::count(out.pixels, out.pixels + out.pixelCount(), 0x123456u), out.pixelCount()) << c.name;
    }
  }
}

TEST(BallAndWall, RenderThroughAScript) {
  TempDir dir;
  dir.write("tex.bmp", makeBmp24(256, 256, procedural_test::busyPixels(256, 256)));
  for (const char* keyword : {"VLM_BoxFDBoule", "VLM_BoxFDVoxel"}) {
    VLM_Surface frame;
    const RunResult result = procedural_test::renderFrame(
        dir,
        procedural_test::scriptWith(std::string(keyword) + " box\n", "VLM_FnctTime t 1 0 0\nVLM_FnctSin on 0 0 0 1\n",
                                    "VLM_Surface tex \"tex.bmp\"\n", "box OUT tex t on on\n"),
        "0,1.3", frame);
    ASSERT_EQ(result.exitCode, 0) << keyword << ": " << result.err;
    // The check asks for a varied picture, not for exact pixels, so a blank frame fails.
    EXPECT_TRUE(procedural_test::hasVariety(frame, 50)) << keyword;
  }
}

namespace {

// Casts the rays of each phase with both loops from the same fresh basis
// state, on every instruction level.
template <class Box>
void expectFastRaysGiveThePlainNodes(const char* name) {
  const float phases[] = {0.0f, 0.05f, 1.3f, 2.7f, 7.0f, 17.5f, 40.0f, 123.456f, 300.0f, 1000.0f, -5.5f, 31415.9f};
  onEveryLevel([name, &phases](const char* level) {
    for (const float t : phases) {
      // New boxes for each phase keep the grid of one phase from hiding nodes that the next leaves
      // unwritten.
      Box plain;
      Box fast;
      resetSharedState();
      plain.castRaysPlain(t);
      // Both boxes must start from the same state: without this second reset the fast run would
      // begin with the basis left by the plain one.
      resetSharedState();
      fast.castRays(t);
      // Whole arrays are compared for equality, so the fast path may not differ by even one unit.
      EXPECT_EQ(fast.grid().u, plain.grid().u) << name << " t " << t << ", " << level;
      EXPECT_EQ(fast.grid().v, plain.grid().v) << name << " t " << t << ", " << level;
      EXPECT_EQ(fast.grid().brightness, plain.grid().brightness) << name << " t " << t << ", " << level;
    }
  });
}

}  // namespace

TEST(BallAndWall, FastRaysGiveThePlainNodes) { expectFastRaysGiveThePlainNodes<VLM_BoxFDBoule>("ball"); }

TEST(BallAndWall, FastWallRaysGiveThePlainNodes) { expectFastRaysGiveThePlainNodes<VLM_BoxFDVoxel>("wall"); }

TEST(BallAndWall, FastNodeLoopsGiveThePlainNodesForChosenCameras) {
  // Level axes make node row 16 parallel to the wall's planes (white nodes);
  // cameras outside the ball make rays that miss it, graze it or meet it
  // from in front; far and tilted cameras push coordinates out of the
  // 32-bit range.
  struct Case {
    const char* name;
    CameraAxes axes;
    Vec3f cam;
  };
  const CameraAxes level{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  const CameraAxes tilted{{0.8f, 0.0f, 0.6f}, {0.0f, 1.0f, 0.0f}, {-0.6f, 0.05f, 0.8f}};
  const CameraAxes rolled{{0.6f, 0.8f, 0.0f}, {-0.8f, 0.6f, 0.0f}, {0.0f, 0.0f, -1.0f}};
  const Case cases[] = {
      {"level, at the origin", level, {0.0f, 320.0f, 0.0f}},
      {"level, off centre", level, {700.0f, 320.0f, -900.0f}},
      {"tilted, nearly parallel rays", tilted, {-1000.0f, 320.0f, 250.0f}},
      {"rolled", rolled, {300.0f, 0.0f, 4000.0f}},
      {"outside the ball, looking at it", {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}}, {9000.0f, 0.0f, 0.0f}},
      {"outside the ball, looking away", level, {0.0f, 0.0f, 6000.0f}},
      {"far away", tilted, {3e9f, -2e9f, 1e9f}},
  };
  // Takes a table of loops, runs its plain loop and each tier's loop on the same cameras, and
  // returns the tiers that were skipped.
  const auto expectTiersMatchPlain = [&cases](const char* name, const auto& tiers) {
    return forEveryTier(tiers, [&](auto cast, const char* tier) {
      for (const Case& c : cases) {
        NodeGrid plain;
        NodeGrid fast;
        tiers.plain(c.axes, c.cam, plain);
        cast(c.axes, c.cam, fast);
        EXPECT_EQ(fast.u, plain.u) << name << ", " << c.name << ", " << tier;
        EXPECT_EQ(fast.v, plain.v) << name << ", " << c.name << ", " << tier;
        EXPECT_EQ(fast.brightness, plain.brightness) << name << ", " << c.name << ", " << tier;
      }
    });
  };
  const TierSkips ballSkips = expectTiersMatchPlain("ball", ball_rays::castBallNodesTable());
  const TierSkips wallSkips = expectTiersMatchPlain("wall", wall_rays::castWallNodesTable());
  // The level axes do give white wall nodes and the outside cameras misses.
  NodeGrid grid;
  // Confirms that the chosen cameras reach the special cases; otherwise the comparison above could
  // pass on ordinary hits alone.
  wall_rays::castWallNodesPlain(level, {0.0f, 320.0f, 0.0f}, grid);
  EXPECT_EQ(grid.brightness[NodeGrid::index(10, 16)], 0xFF00);
  ball_rays::castBallNodesPlain(level, {0.0f, 0.0f, 6000.0f}, grid);
  // The camera at z = 6000 is outside the ball and looks away from it, so the corner node's ray
  // misses and gives 256.
  EXPECT_EQ(grid.brightness[NodeGrid::index(0, 0)], 256);
  // Skipping comes last, so the tiers that can run are compared first. GTEST_SKIP leaves the test,
  // so the first list with names supplies the message.
  for (const TierSkips& skipped : {ballSkips, wallSkips}) {
    if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
  }
}
