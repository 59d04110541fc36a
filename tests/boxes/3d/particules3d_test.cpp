/*
 * Tests a box that moves a swarm of 3D particles and draws a sprite for each. The checks go from
 * start values, through single frames with particles placed by hand, to a script rendered into
 * picture files. Swarm3D ties the box to its functions and sprite: a test calls init, may place
 * particles or change a function, then calls run and reads positions, velocities or lit pixels.
 * Start values come from a generator shared by the whole process, so tests that compare them call
 * resetSharedState first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boxes/3d/VLM_BoxParticules3D.h"
#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

struct Swarm3D {
  FixedFunction angle{0.0f};
  FixedFunction pull{0.0f};
  FixedFunction speed{0.0f};  // speed 0 keeps every particle where it is
  FixedFunction on{1.0f};
  VLM_Surface sprite{10, 10};
  VLM_BoxParticules3D box;
  Swarm3D() { std::fill_n(sprite.pixels, sprite.pixelCount(), 0xFFFFFFu); }
  void run(VLM_Surface& out) {
    // The order of the four functions is part of what is tested: angle, pull, speed, then the
    // switch. The script at the end of the file wires them in the same order.
    box.process(out, functionArgs({&angle, &pull, &speed, &on}), inputArgs({&sprite}));
  }
};

// Counts every pixel that is not exactly 0, so it measures drawing only on a surface that was
// black before.
int64_t litPixels(const VLM_Surface& surface) {
  return surface.pixelCount() - std::count(surface.pixels, surface.pixels + surface.pixelCount(), 0u);
}

}  // namespace

TEST(Particules3D, AttractorLoopAndStartFromTheGenerator) {
  resetSharedState();
  VLM_BoxParticules3D box;
  ASSERT_EQ(box.init("2"), 0);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.attractor(0, 0), 0.0f);
  // j = 50: t = 1.57, not quite pi / 2.
  EXPECT_NEAR(box.attractor(50, 0), 200.0 * std::sin(5 * 1.57), 1e-4);
  EXPECT_NEAR(box.attractor(50, 1), 200.0 * std::sin(2 * 1.57), 1e-4);
  // Point j lies at t = j * 6.28 / 200, and the three axes take the sine of 5t, 2t and 3t. For j =
  // 199 the last gives about -20.7, against 0 at j = 0.
  EXPECT_NEAR(box.attractor(199, 2), 200.0 * std::sin(3 * 199 * 6.28 / 200), 1e-4);
  EXPECT_NE(box.attractor(199, 2), box.attractor(0, 2));  // the loop does not close

  resetSharedState();
  // Six numbers for each of the two particles, and one more to see where the generator stands
  // afterwards.
  std::vector<int32_t> numbers(13);
  for (int32_t& n : numbers) n = nextRandom();
  // 41, 18467 and 6334 modulo 256, minus 128.
  EXPECT_EQ(box.position(0, 0), -87.0f);
  // 18467 = 72 * 256 + 35, and 35 - 128 = -93.
  EXPECT_EQ(box.position(0, 1), -93.0f);
  EXPECT_EQ(box.position(0, 2), 62.0f);
  EXPECT_EQ(box.position(1, 0), static_cast<float>(numbers[6] % 256 - 128));
  for (int c = 0; c < 3; ++c) {
    // Numbers 3 to 5 of a particle give its velocity: 0 to 32767 is mapped to -7.5 to 7.5.
    EXPECT_NEAR(box.velocity(0, c), (numbers[3 + c] / 32767.0 - 0.5) / 2 * 30, 1e-5) << c;
  }
  resetSharedState();
  VLM_BoxParticules3D again;
  again.init("2");
  // Holds only if init took exactly twelve numbers; one more or less would shift the start of any
  // box created later.
  EXPECT_EQ(nextRandom(), numbers[12]);
}

TEST(Particules3D, ProjectionDrawsOnlyInFrontAndInsideTheBorder) {
  struct Case {
    const char* name;
    float x, y, z;
    bool drawn;
  };
  // The depth is z + 400. At z = 0 the zoom is 0.64, so x = 398.5 lands on column 256 + 255.04 =
  // 511 and x = 397 on column 510. Likewise y = 199 gives row 255 and y = 198 row 254. The
  // outermost columns and rows count as outside.
  const Case cases[] = {
      {"centre", 0, 0, 0, true},
      {"depth exactly 1", 0, 0, -399, false},
      {"behind the camera", 0, 0, -500, false},
      {"column 511", 398.5f, 0, 0, false},
      {"column 510", 397, 0, 0, true},
      {"column 0", -400, 0, 0, false},
      {"row 255", 0, 199, 0, false},
      {"row 254", 0, 198, 0, true},
      {"row 0", 0, -200, 0, false},
  };
  for (const Case& c : cases) {
    Swarm3D swarm;
    swarm.box.init("1");
    swarm.box.placeParticle(0, c.x, c.y, c.z, 1.0f, 0.0f, 0.0f);
    VLM_Surface out(512, 256);
    swarm.run(out);
    EXPECT_EQ(litPixels(out) > 0, c.drawn) << c.name;
  }

  // At depth 400 the zoom is 0.64 and the weight 81: a white 10 x 10 sprite
  // becomes a 7 x 7 square of grey (255 * 81) >> 8 = 80 around (256, 128).
  Swarm3D swarm;
  swarm.box.init("1");
  swarm.box.placeParticle(0, 0, 0, 0, 1.0f, 0.0f, 0.0f);
  VLM_Surface out(512, 256);
  swarm.run(out);
  EXPECT_EQ(out.at(256, 128), 0x505050u);
  EXPECT_EQ(litPixels(out), 49);
  // The particle was given the velocity (1, 0, 0), but speed 0 must not let it move.
  EXPECT_EQ(swarm.box.position(0, 0), 0.0f);
}

TEST(Particules3D, PullThenSpeedThenMove) {
  Swarm3D swarm;
  swarm.box.init("2");
  swarm.pull.set(0.5f);
  swarm.speed.set(3.0f);
  swarm.box.placeParticle(0, 10.0f, 20.0f, 30.0f, 0.0f, 0.0f, 1.0f);
  // Exactly on attractor 0: no pull direction, the velocity keeps its own.
  swarm.box.placeParticle(1, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f);
  VLM_Surface out(512, 256);
  swarm.run(out);
  const double length =
      std::sqrt(std::pow(swarm.box.velocity(0, 0), 2) + std::pow(swarm.box.velocity(0, 1), 2) +
                std::pow(swarm.box.velocity(0, 2), 2));
  // Whatever the pull adds, the velocity is afterwards scaled to the length given by speed.
  EXPECT_NEAR(length, 3.0, 1e-5);
  EXPECT_NE(swarm.box.velocity(0, 0), 0.0f);  // turned by the pull
  // A frame moves a particle by 0.05 times its new velocity, so the position has to be updated
  // after pull and scaling.
  EXPECT_NEAR(swarm.box.position(0, 2), 30.0 + 0.05 * swarm.box.velocity(0, 2), 1e-5);
  // (2, 0, 0) is only stretched to length 3. A direction computed from a distance of 0 would not
  // be a number and would fail these exact comparisons.
  EXPECT_EQ(swarm.box.velocity(1, 0), 3.0f);
  EXPECT_EQ(swarm.box.velocity(1, 1), 0.0f);
  EXPECT_NEAR(swarm.box.position(1, 0), 0.15, 1e-6);
}

TEST(Particules3D, EmptyOrSwitchedOffSwarmsDrawNothing) {
  resetSharedState();
  for (const char* params : {"0", "", "none", "-10"}) {
    Swarm3D swarm;
    ASSERT_EQ(swarm.box.init(params), 0);
    EXPECT_EQ(swarm.box.count(), 0) << params;
    VLM_Surface out(512, 256);
    swarm.run(out);
    EXPECT_EQ(litPixels(out), 0) << params;
  }
  // None of the four empty swarms may take a random number, or boxes declared after them would
  // start differently.
  EXPECT_EQ(sharedState().randomState, 1u);

  Swarm3D swarm;
  swarm.box.init("1");
  swarm.box.placeParticle(0, 0, 0, 0, 1.0f, 0.0f, 0.0f);
  swarm.speed.set(2.0f);
  FixedFunction off(0.0f);
  VLM_Surface out(512, 256);
  // Three ways to stop the box: a switch at 0, no switch at all, and no sprite. They share one
  // surface and one particle with speed 2, so a single check of each at the end covers all three.
  swarm.box.process(out, functionArgs({&swarm.angle, &swarm.pull, &swarm.speed, &off}), inputArgs({&swarm.sprite}));
  swarm.box.process(out, functionArgs({&swarm.angle, &swarm.pull, &swarm.speed}), inputArgs({&swarm.sprite}));
  swarm.box.process(out, functionArgs({&swarm.angle, &swarm.pull, &swarm.speed, &swarm.on}), inputArgs({}));
  EXPECT_EQ(litPixels(out), 0);
  EXPECT_EQ(swarm.box.position(0, 0), 0.0f);
}

TEST(Particules3D, ScriptDrawsTheSwarmAroundTheCentre) {
  TempDir dir;
  dir.write("sprite.bmp", makeBmp24(8, 8, std::vector<uint32_t>(64, 0x404040u)));
  dir.write("demo.vlm",
            "[VLM_FX_Generator]\nVLM_BoxParticules3D swarm 300\n[/VLM_FX_Generator]\n"
            "[VLM_Fonction]\nVLM_FnctTime t 0.5 0 0\nVLM_FnctSin pull 0 0 0 0.3\nVLM_FnctSin speed 0 0 0 4\n"
            "VLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n"
            "[VLM_Surface]\nVLM_Surface spr \"sprite.bmp\"\n[/VLM_Surface]\n"
            "[CABLAGE]\nswarm OUT spr t pull speed on\n[/CABLAGE]\n");
  const RunResult result = runRender({"--script", "demo.vlm", "--times", "0,1", "--out", "f_%d.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  uint64_t checksums[2];
  for (int i = 0; i < 2; ++i) {
    VLM_Surface frame;
    loadBmpInto(frame, dir.file("f_" + std::to_string(i) + ".bmp"));
    EXPECT_GT(litPixels(frame), 300) << i;
    // The corner stays black, so the lit pixels counted above come from the swarm and not from a
    // filled background.
    EXPECT_EQ(frame.at(0, 0), 0u) << i;
    checksums[i] = surfaceChecksum(frame);
  }
  EXPECT_NE(checksums[0], checksums[1]);
}
