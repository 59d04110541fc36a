/*
 * Tests a box that moves a swarm of 2D particles which push each other apart, and draws a sprite
 * for each. FlatSwarm holds the box, its functions and a sprite; tests call init, often replace
 * the random start with placeParticle, and call run for one frame. Particles are updated in index
 * order, so the expected values depend on who has moved already. Start values come from the shared
 * generator, which makes the order of box creation matter, both within the process and in the
 * rendered scripts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boxes/3d/VLM_BoxParticules.h"
#include "boxes/3d/particle_count.h"
#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

struct FlatSwarm {
  FixedFunction phase{0.0f};
  FixedFunction amplitude{1.0f};
  FixedFunction on{1.0f};
  VLM_Surface sprite{4, 4};
  VLM_BoxParticules box;
  FlatSwarm() { std::fill_n(sprite.pixels, sprite.pixelCount(), 0x101010u); }
  // The same function serves as third and fourth argument. The fourth is the switch, which a later
  // test replaces by 0.
  void run(VLM_Surface& out) { box.process(out, functionArgs({&phase, &amplitude, &on, &on}), inputArgs({&sprite})); }
};

int64_t litPixels(const VLM_Surface& surface) {
  return surface.pixelCount() - std::count(surface.pixels, surface.pixels + surface.pixelCount(), 0u);
}

// Bounding box centre of the lit pixels.
std::pair<double, double> litCentre(const VLM_Surface& surface) {
  // Limits start beyond the opposite edges, so the first lit pixel sets all four. A black 512 x
  // 256 surface would return (255.5, 127.5), which looks like a real centre, so use this only
  // where something is drawn.
  int32_t left = surface.width, right = -1, top = surface.height, bottom = -1;
  for (int32_t y = 0; y < surface.height; ++y) {
    for (int32_t x = 0; x < surface.width; ++x) {
      if (surface.at(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {(left + right) / 2.0, (top + bottom) / 2.0};
}

// Both arguments must end with a line break, because a section tag follows them directly. The
// script offers the constants on = 1 and zero = 0 and expects sprite.bmp in the working folder.
std::string scriptWith(const std::string& boxes, const std::string& wiring) {
  return "[VLM_FX_Generator]\n" + boxes +
         "[/VLM_FX_Generator]\n[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\nVLM_FnctSin zero 0 0 0 0\n"
         "[/VLM_Fonction]\n[VLM_Surface]\nVLM_Surface spr \"sprite.bmp\"\n[/VLM_Surface]\n[CABLAGE]\n" +
         wiring + "[/CABLAGE]\n";
}

}  // namespace

TEST(Particules, StartFromTheSharedGeneratorFourNumbersEach) {
  resetSharedState();
  VLM_BoxParticules box;
  ASSERT_EQ(box.init(" 3 particles"), 0);
  ASSERT_EQ(box.count(), 3);
  // The generator's first results are 41 and 18467.
  EXPECT_EQ(box.x(0), 41.0f);
  // The column is taken modulo 512 and the row modulo 200: 18467 = 92 * 200 + 67.
  EXPECT_EQ(box.y(0), 67.0f);
  resetSharedState();
  std::vector<int32_t> numbers(13);
  for (int32_t& n : numbers) n = nextRandom();
  EXPECT_EQ(box.x(1), static_cast<float>(numbers[4] % 512));
  // Each particle uses four numbers, so the row of particle 2 is number 2 * 4 + 1 = 9.
  EXPECT_EQ(box.y(2), static_cast<float>(numbers[9] % 200));
  for (int32_t i = 0; i < 3; ++i) {
    // The random numbers choose only the direction; the start speed is always 0.4.
    EXPECT_NEAR(std::hypot(box.vx(i), box.vy(i)), 0.4, 1e-6) << i;
    const double a = numbers[4 * i + 2] / 32767.0 - 0.5;
    // A positive product means that both have the same sign, whatever scaling was applied to reach
    // length 0.4.
    EXPECT_GT(box.vx(i) * a, 0.0) << "direction from the third number";
  }
  // The next box receives the numbers after these twelve.
  resetSharedState();
  VLM_BoxParticules first;
  first.init("3");
  EXPECT_EQ(nextRandom(), numbers[12]);
}

TEST(Particules, CountIsTheLeadingIntegerOrZero) {
  struct Case {
    const char* params;
    int32_t count;
  };
  // Leading blanks and a plus sign are accepted and reading stops at the first other character.
  // Negative counts become 0, and a number too large for an integer ends at the limit of 65536
  // instead of wrapping around.
  const Case cases[] = {{"12", 12},  {"  7 99", 7},   {"12abc", 12}, {"+5", 5},       {"", 0},
                        {"abc", 0},  {"-5", 0},       {"0", 0},      {"65536", 65536}, {"99999999999999999999", 65536}};
  for (const Case& c : cases) EXPECT_EQ(parseParticleCount(c.params), c.count) << c.params;

  resetSharedState();
  FlatSwarm swarm;
  ASSERT_EQ(swarm.box.init("-3"), 0);
  VLM_Surface out(512, 256);
  swarm.run(out);
  EXPECT_EQ(litPixels(out), 0);
  EXPECT_EQ(sharedState().randomState, 1u);
}

TEST(Particules, WrapLeavesOneEdgeCompletelyBeforeReentering) {
  struct Case {
    float value;
    int32_t half, extent;
    float expected;
  };
  // Values from -half to extent + half - 1 stay as they are. With half 8 and extent 512 that is -8
  // to 519, and a value beyond one end is set to the other end.
  const Case cases[] = {
      {-8.5f, 8, 512, 519.0f},  // past -hw: re-enters at W + hw - 1
      {-8.0f, 8, 512, -8.0f},   // exactly -hw stays
      {519.0f, 8, 512, 519.0f}, {519.5f, 8, 512, -8.0f}, {-0.5f, 0, 256, 255.0f}, {100.25f, 8, 512, 100.25f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VLM_BoxParticules::wrapCoordinate(c.value, c.half, c.extent), c.expected) << c.value;
  }
}

TEST(Particules, LaterParticlesArePushedByTheAlreadyMovedOnes) {
  FlatSwarm swarm;
  swarm.box.init("3");
  swarm.box.placeParticle(0, 52.0f, 50.0f, 1.0f, 0.0f);
  swarm.box.placeParticle(1, 50.0f, 53.0f, 0.0f, 1.0f);
  swarm.box.placeParticle(2, 50.0f, 50.0f, 0.3f, 0.1f);
  VLM_Surface out(512, 256);
  swarm.run(out);

  // Repeats the push on particle 2 at (50, 50) in double precision. Each neighbour adds its offset
  // divided by the fourth power of the distance: one at (52, 50) gives fx = -2 / 16 = -0.125, one
  // at (50, 53) gives fy = -3 / 81 = -0.037. The near one therefore dominates.
  const auto expectedVelocity = [](double x0, double y0, double x1, double y1) {
    double fx = 0, fy = 0;
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
      const double dx = 50.0 - x, dy = 50.0 - y, r2 = dx * dx + dy * dy;
      fx += dx / (r2 * r2);
      fy += dy / (r2 * r2);
    }
    const double l = std::hypot(fx, fy);
    // The summed push is cut to length 0.2 before it is added, so only its direction counts.
    // Dividing by 0.7 times the length then leaves every velocity at 1 / 0.7, about 1.43.
    const double vx = 0.3 + 0.2 * fx / l, vy = 0.1 + 0.2 * fy / l;
    const double s = 0.7 * std::hypot(vx, vy);
    return std::pair{vx / s, vy / s};
  };
  // Particles 0 and 1 move once per frame and before particle 2, so their positions after the run
  // are those particle 2 saw.
  const auto moved = expectedVelocity(swarm.box.x(0), swarm.box.y(0), swarm.box.x(1), swarm.box.y(1));
  const auto unmoved = expectedVelocity(52.0, 50.0, 50.0, 53.0);
  EXPECT_NEAR(swarm.box.vx(2), moved.first, 1e-5);
  EXPECT_NEAR(swarm.box.vy(2), moved.second, 1e-5);
  // Makes sure that the two orders of update give clearly different results; otherwise the checks
  // above could not tell them apart.
  EXPECT_GT(std::abs(moved.first - unmoved.first) + std::abs(moved.second - unmoved.second), 1e-3);
  EXPECT_NEAR(swarm.box.x(2), 50.0 + moved.first, 1e-4);
  for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(std::hypot(swarm.box.vx(i), swarm.box.vy(i)), 1 / 0.7, 1e-5) << i;
}

TEST(Particules, UndefinedPushLeavesTheDirectionAlone) {
  FlatSwarm swarm;
  swarm.box.init("1");  // alone: a push of length 0
  swarm.box.placeParticle(0, 100.0f, 100.0f, 0.3f, -0.4f);
  VLM_Surface out(512, 256);
  swarm.run(out);
  // (0.3, -0.4) has length 0.5, and 0.7 * 0.5 = 0.35. Only the length changes.
  EXPECT_NEAR(swarm.box.vx(0), 0.3 / 0.35, 1e-6);
  EXPECT_NEAR(swarm.box.vy(0), -0.4 / 0.35, 1e-6);

  FlatSwarm twins;
  twins.box.init("2");  // same place: an infinite weight
  twins.box.placeParticle(0, 100.0f, 100.0f, 0.0f, 0.5f);
  twins.box.placeParticle(1, 100.0f, 100.0f, 0.5f, 0.0f);
  twins.run(out);
  // Particle 0 goes first, while its twin is still on the same spot, so its push is undefined and
  // it keeps its direction (0, 1).
  EXPECT_NEAR(twins.box.vx(0), 0.0, 1e-6);
  EXPECT_NEAR(twins.box.vy(0), 1 / 0.7, 1e-6);
  // When particle 1 has its turn, particle 0 has already moved away and pushes it normally. Its
  // exact values are not checked, only that nothing infinite or undefined got in.
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::isfinite(twins.box.x(i)) && std::isfinite(twins.box.vy(i))) << i;
  }
}

TEST(Particules, ZeroAmplitudeMovesButDrawsNothing) {
  resetSharedState();
  FlatSwarm swarm;
  swarm.box.init("5");
  swarm.amplitude.set(0.0f);
  VLM_Surface out(512, 256);
  const float before = swarm.box.x(0);
  swarm.run(out);
  EXPECT_NE(swarm.box.x(0), before);
  EXPECT_EQ(litPixels(out), 0);

  swarm.amplitude.set(1.0f);
  swarm.run(out);
  // One sprite covers 4 x 4 = 16 pixels, so more than 16 means that more than one particle shows.
  EXPECT_GT(litPixels(out), 16);

  // Switched off or without its sprite, the swarm neither moves nor draws.
  const float x = swarm.box.x(0);
  FixedFunction off(0.0f);
  VLM_Surface untouched(512, 256);
  swarm.box.process(untouched, functionArgs({&swarm.phase, &swarm.amplitude, &swarm.on, &off}), inputArgs({&swarm.sprite}));
  swarm.box.process(untouched, functionArgs({&swarm.phase, &swarm.amplitude, &swarm.on, &swarm.on}), inputArgs({}));
  EXPECT_EQ(swarm.box.x(0), x);
  EXPECT_EQ(litPixels(untouched), 0);
}

TEST(Particules, ScriptDrawsTheSwarm) {
  TempDir dir;
  dir.write("sprite.bmp", makeBmp24(4, 4, std::vector<uint32_t>(16, 0x202020u)));
  dir.write("demo.vlm", scriptWith("VLM_BoxParticules swarm 1\n", "swarm OUT spr zero on on on\n"));
  const RunResult result = runRender({"--script", "demo.vlm", "--out", "f.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  VLM_Surface frame;
  loadBmpInto(frame, dir.file("f.bmp"));
  // The only particle starts at (41, 67) and has moved about 1.4 pixels.
  const auto [cx, cy] = litCentre(frame);
  // The tolerance covers the first move of 1.4 pixels in an unknown direction and the rounding of
  // the sprite to whole pixels.
  EXPECT_NEAR(cx, 41.0, 3.0);
  EXPECT_NEAR(cy, 67.0, 3.0);
  EXPECT_EQ(frame.at(static_cast<int32_t>(cx), static_cast<int32_t>(cy)), 0x202020u);
}

TEST(Particules, SecondRandomBoxDeclaredGetsTheNumbersAfterTheFirst) {
  // The voxel volume draws 64^3 numbers while it loads; the particle box
  // declared after it starts from the next two.
  resetSharedState();
  for (int32_t i = 0; i < 64 * 64 * 64; ++i) nextRandom();
  const int32_t startX = nextRandom() % 512;
  const int32_t startY = nextRandom() % 200;
  // Guards the test itself: if the expected start were close to (41, 67), a box that wrongly began
  // with the first numbers would pass too.
  ASSERT_FALSE(std::abs(startX - 41) < 10 && std::abs(startY - 67) < 10);

  TempDir dir;
  dir.write("sprite.bmp", makeBmp24(4, 4, std::vector<uint32_t>(16, 0x202020u)));
  dir.write("palette.act", std::vector<uint8_t>(768, 9));
  // The voxel box is declared first but not wired, so it uses up random numbers without drawing.
  // The lit pixels then belong to the particle alone.
  dir.write("demo.vlm", scriptWith("VLM_BoxVoxelEffect fog palette.act\nVLM_BoxParticules swarm 1\n",
                                   "swarm OUT spr zero on on on\n"));
  const RunResult result = runRender({"--script", "demo.vlm", "--out", "f.bmp"}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  VLM_Surface frame;
  loadBmpInto(frame, dir.file("f.bmp"));
  const auto [cx, cy] = litCentre(frame);
  EXPECT_NEAR(cx, startX, 3.0);
  EXPECT_NEAR(cy, startY, 3.0);
}
