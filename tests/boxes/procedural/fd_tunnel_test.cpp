/*
 * Follows the tunnel from phase to picture: cameraAt turns a phase into three axes, rays are cast
 * for the grid nodes, hit distance becomes brightness, and the grid is drawn with the texture. The
 * early tests pin single stages at inputs with known results; the middle ones run the whole box,
 * whose grid belongs to the class and not to an instance. The last holds each ray caster this
 * processor can run to the plain one, exactly.
 */
#include "boxes/procedural/VLM_BoxFDTunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "procedural_test_support.h"
#include "support/kernel_tiers.h"
#include "script/shared_state.h"
#include "boxes/procedural/node_blocks/node_blocks.h"
#include "boxes/procedural/tunnel_rays/tunnel_rays.h"
#include "boxes/procedural/tunnel_rays/tunnel_rays_setup.h"

TEST(FDTunnel, CameraAtPhaseZeroLooksDownTheZAxis) {
  const tunnel_rays::Camera camera = VLM_BoxFDTunnel::cameraAt(0.0f);
  EXPECT_EQ(camera.right.x, 1.0f);
  EXPECT_EQ(camera.right.y, 0.0f);
  EXPECT_EQ(camera.right.z, 0.0f);
  EXPECT_EQ(camera.up.x, 0.0f);
  EXPECT_EQ(camera.up.y, 1.0f);
  EXPECT_EQ(camera.up.z, 0.0f);
  // Forward is not a unit vector: its length of 0.75 is part of the expected camera, so
  // normalising it would fail here.
  EXPECT_EQ(camera.forward.x, 0.0f);
  EXPECT_EQ(camera.forward.y, 0.0f);
  EXPECT_EQ(camera.forward.z, -0.75f);
}

TEST(FDTunnel, CentreNodeAtPhaseZeroMissesAndKeepsTheNodeBeforeIt) {
  NodeGrid grid;
  // A miss has no hit point of its own and takes U and V from the node to its left, so that node's
  // result must be known first. Nodes are 8 pixels apart, which puts node (32, 16) at pixel (256,
  // 128).
  VLM_BoxFDTunnel::castRays(0.0f, grid);
  const int32_t centre = NodeGrid::index(32, 16);
  const int32_t before = NodeGrid::index(31, 16);
  // Only the coordinates are carried over; the brightness of a miss is 0, whatever its neighbour
  // has.
  EXPECT_EQ(grid.brightness[centre], 0);
  EXPECT_EQ(grid.u[centre], grid.u[before]);
  EXPECT_EQ(grid.v[centre], grid.v[before]);
  EXPECT_NE(grid.brightness[before], 0);
  // The node after it hits again: the axis is only exactly hit at the centre.
  EXPECT_NE(grid.brightness[NodeGrid::index(33, 16)], 0);
}

TEST(FDTunnel, BrightnessByDistanceTable) {
  struct Case {
    double dist;
    int32_t brightness;
  };
  // The lit rows fit (2550 - dist) / 10, so 990 gives 1560 / 10 = 156. A miss yields 0 and so
  // neither lightens nor darkens its texel.
  const Case cases[] = {
      {990.0, 156},   // about the nearest possible hit
      {1000.0, 155},  //
      {2550.0, 0},    // 2550 .. 5000 is unlit
      {4999.0, 0},    //
      {5000.0, 0},    //
      {6000.0, -20},  // beyond 5000 the texel darkens
      {FLT_MAX, 0},   // a miss
  };
  for (const Case& c : cases) EXPECT_EQ(tunnel_rays::brightnessForDistance(c.dist), c.brightness) << c.dist;
}

TEST(FDTunnel, DrawsIntoTheClassLevelGridAndGuardsItsSurfaces) {
  resetSharedState();
  VLM_BoxFDTunnel box;
  VLM_Surface texture(256, 256);
  procedural_test::fillBusy(texture);
  FixedFunction t(1.3f);
  FixedFunction on(1.0f);
  VLM_Surface out(512, 256);
  box.process(out, functionArgs({&t, &on}), inputArgs({&texture}));
  // The expected grid is cast separately from the same phase and drawn with the signed rule, which
  // can darken as well as lighten. V is not compared directly; the pixel comparison covers its
  // effect.
  NodeGrid expected;
  VLM_BoxFDTunnel::castRays(1.3f, expected);
  EXPECT_EQ(VLM_BoxFDTunnel::classGrid().u, expected.u);
  EXPECT_EQ(VLM_BoxFDTunnel::classGrid().brightness, expected.brightness);
  VLM_Surface reference(512, 256);
  node_blocks::drawNodeGrid<SignedShading>(expected, texture.pixels, reference);
  EXPECT_TRUE(std::equal(out.pixels, out.pixels + out.pixelCount(), reference.pixels));

  struct Case {
    const char* name;
    int32_t outWidth, outHeight, textureWidth, textureHeight;
    float switchValue;
  };
  const Case cases[] = {
      {"switch off", 512, 256, 256, 256, 0.0f},
      {"output too small", 512, 255, 256, 256, 1.0f},
      {"texture too small", 512, 256, 256, 255, 1.0f},
  };
  // The box has already drawn once, so the class grid is filled during these calls; a refused call
  // must still leave the marker colour in every pixel.
  for (const Case& c : cases) {
    VLM_Surface small(c.textureWidth, c.textureHeight);
    VLM_Surface target(c.outWidth, c.outHeight);
    std::fill(target.pixels, target.pixels + target.pixelCount(), 0x123456u);
    FixedFunction sw(c.switchValue);
    box.process(target, functionArgs({&t, &sw}), inputArgs({&small}));
    EXPECT_EQ(std::count(target.pixels, target.pixels + target.pixelCount(), 0x123456u), target.pixelCount())
        << c.name;
  }
}

TEST(FDTunnel, RendersThroughAScript) {
  TempDir dir;
  dir.write("tex.bmp", makeBmp24(256, 256, procedural_test::busyPixels(256, 256)));
  VLM_Surface frame;
  const RunResult result = procedural_test::renderFrame(
      dir,
      procedural_test::scriptWith("VLM_BoxFDTunnel tun\n", "VLM_FnctTime t 1 0 0\nVLM_FnctSin on 0 0 0 1\n",
                                  "VLM_Surface tex \"tex.bmp\"\n", "tun OUT tex t on\n"),
      "1.3", frame);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(procedural_test::hasVariety(frame, 50));
}

TEST(FDTunnel, EveryTierGivesThePlainNodes) {
  // t = 0 has a miss at the centre node, which takes the hit before it;
  // the others turn the camera about all three axes and zoom in and out.
  const float phases[] = {0.0f, 0.01f, 0.5f, 1.3f, 1.9634954f, 3.14159265f, 7.0f, 19.6f, 100.0f, -42.0f, 4096.5f};
  const auto& table = tunnel_rays::castTunnelNodesTable();
  // Both grids are new for each phase, so a node that a tier fails to write cannot pass on a value
  // left from an earlier phase.
  const TierSkips skipped = forEveryTier(table, [&](tunnel_rays::CastTunnelNodesEntry cast, const char* tier) {
    for (const float t : phases) {
      NodeGrid plain;
      NodeGrid fast;
      tunnel_rays::castTunnelNodesPlain(VLM_BoxFDTunnel::cameraAt(t), plain);
      cast(VLM_BoxFDTunnel::cameraAt(t), fast);
      EXPECT_EQ(fast.u, plain.u) << t << ", " << tier;
      EXPECT_EQ(fast.v, plain.v) << t << ", " << tier;
      EXPECT_EQ(fast.brightness, plain.brightness) << t << ", " << tier;
    }
  });
  // Skipping comes last, once the tiers that can run have been compared, and names those left out.
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}
