#include "boxes/3d/VLM_Box_Explosion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "raster/VLM_Surface.h"
#include "simd/cpu_features.h"
#include "support/instruction_levels.h"
#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

// Every pixel holds its own index, so a frame shows where each texel went.
void fillPattern(VLM_Surface& s) {
  for (int32_t i = 0; i < s.pixelCount(); ++i) s.pixels[i] = static_cast<uint32_t>(i);
}

// The pixel shows the texel at most one pixel away each way.
bool showsNearbyTexel(const VLM_Surface& out, int32_t x, int32_t y) {
  const int32_t p = static_cast<int32_t>(out.at(x, y));
  return std::abs(p % 512 - x) <= 1 && std::abs(p / 512 - y) <= 1;
}

struct Rig {
  VLM_Box_Explosion box;
  FixedFunction clock{0.0f};
  FixedFunction on{1.0f};
  VLM_Surface image{512, 256};
  VLM_Surface out{512, 256};

  Rig() { fillPattern(image); }
  void run(float time) {
    clock.set(time);
    box.process(out, functionArgs({&clock, &on, &on}), inputArgs({&image}));
  }
};

int64_t pixelsMatching(const VLM_Surface& a, const VLM_Surface& b) {
  int64_t same = 0;
  for (int64_t i = 0; i < a.pixelCount(); ++i) same += a.pixels[i] == b.pixels[i];
  return same;
}

}  // namespace

TEST(BoxExplosion, BlastFrameShowsTheImageAgainUpToSeams) {
  resetSharedState();
  Rig rig;
  rig.run(3.0f);
  ASSERT_TRUE(rig.box.started());
  EXPECT_EQ(rig.box.blastTime(), 3.0f);
  // The corner offsets are cut to whole pixels, so a piece may sit up to
  // one pixel off its place, and thin seams stay unpainted.
  int64_t seams = 0;
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      if (rig.out.at(x, y) == 0 && !(x == 0 && y == 0)) {
        ++seams;
      } else {
        ASSERT_TRUE(showsNearbyTexel(rig.out, x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_LT(seams, rig.out.pixelCount() * 3 / 100);
  EXPECT_GT(pixelsMatching(rig.out, rig.image), rig.out.pixelCount() / 2);
}

TEST(BoxExplosion, BlastDrawsSixteenHundredRandomNumbersOnce) {
  resetSharedState();
  for (int i = 0; i < 1600; ++i) nextRandom();
  const int32_t expected = nextRandom();
  resetSharedState();
  Rig rig;
  rig.run(0.0f);
  rig.run(0.5f);
  rig.run(1.0f);
  EXPECT_EQ(nextRandom(), expected);
}

TEST(BoxExplosion, FallOffFromTheCentreToTheCorners) {
  resetSharedState();
  Rig rig;
  rig.run(0.0f);
  const std::vector<Vec3>& a = rig.box.acceleration();
  // Pieces 179 and 220 touch the image centre (w ~ 0.991), piece 0 is in a
  // corner (w ~ 0.010). The z acceleration lies between -10 w and -4 w.
  for (const int32_t piece : {179, 220}) {
    EXPECT_LE(a[piece].z, -4.0f * 0.9910f) << piece;
    EXPECT_GE(a[piece].z, -10.0f * 0.9912f) << piece;
    EXPECT_EQ(a[piece].x, 0.0f);
  }
  EXPECT_LE(a[0].z, -4.0f * 0.0100f);
  EXPECT_GE(a[0].z, -10.0f * 0.0102f);
  EXPECT_EQ(rig.box.startPosition()[179].z, 256.0f);
}

TEST(BoxExplosion, PiecesFlySymmetricallyAroundTheBlastTime) {
  resetSharedState();
  Rig rig;
  rig.run(2.0f);
  rig.out.clear();
  rig.run(2.75f);
  VLM_Surface later(512, 256);
  later.copy(rig.out);
  rig.out.clear();
  rig.run(1.25f);
  EXPECT_EQ(pixelsMatching(rig.out, later), later.pixelCount());
  // Pieces have moved: the frame is no longer the image.
  EXPECT_LT(pixelsMatching(later, rig.image), later.pixelCount() * 9 / 10);
}

TEST(BoxExplosion, PiecesNearTheEyeAreNotDrawn) {
  resetSharedState();
  Rig rig;
  rig.run(0.0f);
  rig.out.clear();
  // tau = 8: even the slowest central piece (-4 w) is past depth 10; the
  // corner pieces (w ~ 0.01) have come only a few units nearer.
  rig.run(4.0f);
  EXPECT_EQ(rig.out.at(256, 128), 0u);
  const int32_t corner = static_cast<int32_t>(rig.out.at(3, 3));
  EXPECT_LE(corner % 512, 10);
  EXPECT_LE(corner / 512, 10);
  EXPECT_NE(corner, 0);
}

TEST(BoxExplosion, OtherSizesAndMissingEntriesDoNothing) {
  resetSharedState();
  VLM_Box_Explosion box;
  FixedFunction clock(1.0f);
  FixedFunction on(1.0f);
  VLM_Surface image(256, 256);
  VLM_Surface out(512, 256);
  box.process(out, functionArgs({&clock, &on, &on}), inputArgs({&image}));
  box.process(out, functionArgs({&clock, &on}), inputArgs({&out}));
  box.process(out, functionArgs({&clock, &on, &on}), inputArgs({}));
  VLM_Surface smallOut(512, 128);
  VLM_Surface goodImage(512, 256);
  box.process(smallOut, functionArgs({&clock, &on, &on}), inputArgs({&goodImage}));
  EXPECT_FALSE(box.started());
  resetSharedState();
  const int32_t first = nextRandom();
  resetSharedState();
  box.process(out, functionArgs({&clock, &on, &on}), inputArgs({&image}));
  EXPECT_EQ(nextRandom(), first);
}

TEST(BoxExplosion, EachBoxHasItsOwnBlast) {
  resetSharedState();
  Rig a;
  Rig b;
  a.run(1.0f);
  a.run(2.0f);
  b.run(3.0f);
  EXPECT_EQ(a.box.blastTime(), 1.0f);
  EXPECT_EQ(b.box.blastTime(), 3.0f);
  // Switched off: nothing happens, the blast stays.
  FixedFunction off(0.0f);
  VLM_Surface out(512, 256);
  a.box.process(out, functionArgs({&a.clock, &a.on, &off}), inputArgs({&a.image}));
  EXPECT_TRUE(std::all_of(out.pixels, out.pixels + out.pixelCount(), [](uint32_t p) { return p == 0; }));
}

TEST(BoxExplosion, PaintOrderIsTheQuicksortOfTheDepths) {
  // The blast frame (every key 256, so many ties), ordinary frames, one
  // where pieces have passed the eye, and one whose keys overflow.
  resetSharedState();
  Rig rig;
  rig.run(1.0f);
  for (const float clock : {1.0f, 1.3f, 2.6f, 0.2f, 5.0f, 1.0e19f}) {
    rig.run(clock);
    const float tau = 2.0f * (clock - rig.box.blastTime());
    std::vector<float> keys(VLM_Box_Explosion::kPieces);
    std::vector<int32_t> order(VLM_Box_Explosion::kPieces);
    for (int32_t p = 0; p < VLM_Box_Explosion::kPieces; ++p) {
      keys[p] = rig.box.startPosition()[p].z + tau * tau * rig.box.acceleration()[p].z;
      order[p] = p;
    }
    sortKeysWithOrder(keys.data(), order.data(), VLM_Box_Explosion::kPieces);
    EXPECT_EQ(rig.box.paintOrder(), order) << "clock " << clock;
  }
}

TEST(BoxExplosion, EveryInstructionLevelDrawsTheSameFrames) {
  // The pieces turned eight at a time and one at a time, and the fillers'
  // paths: the same frames, from the blast to pieces passing the eye.
  std::vector<std::vector<std::vector<uint32_t>>> frames;
  std::vector<const char*> levels;
  onEveryLevel([&](const char* level) {
    resetSharedState();
    Rig rig;
    levels.push_back(level);
    frames.emplace_back();
    for (const float clock : {1.0f, 1.2f, 1.9f, 2.7f, 4.5f}) {
      rig.run(clock);
      frames.back().emplace_back(rig.out.pixels, rig.out.pixels + rig.out.pixelCount());
    }
  });
  for (size_t level = 1; level < frames.size(); ++level) {
    for (size_t k = 0; k < frames[0].size(); ++k) {
      EXPECT_TRUE(frames[0][k] == frames[level][k]) << levels[0] << " and " << levels[level] << ", frame " << k;
    }
  }
  // With one level there is nothing to compare it with.
  if (levels.size() < 2) GTEST_SKIP() << "only " << levels[0] << " on this processor";
}
