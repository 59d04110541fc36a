#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "author/seek_replay.h"
#include "raster/VLM_Surface.h"
#include "raster/checksum.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "support/test_support.h"
#include "timing/MusicSource.h"
#include "timing/module_timing.h"

namespace {

// What a later frame can see: the screen, every surface, the random
// generator.
std::vector<uint64_t> fingerprint(const VLM_Script& script, const VLM_Surface& screen) {
  std::vector<uint64_t> print{surfaceChecksum(screen), sharedState().randomState};
  for (size_t i = 0; i < script.surfaceCount(); ++i) print.push_back(surfaceChecksum(*script.surfaceAt(i)));
  return print;
}

// A fresh start, as in a new process.
struct Instance {
  explicit Instance(const std::string& scriptName) {
    resetSharedState();
    screen.create("512 256");
    screen.clear();
    script = std::make_unique<VLM_Script>();
    EXPECT_EQ(script->load(scriptName), 0);
  }
  VLM_Surface screen;
  std::unique_ptr<VLM_Script> script;
};

// Straight runs at the fixed step against seeks to the same frames: the
// frame at the target and the two after it see the same state.
void expectSeeksMatchStraightRun(const std::string& scriptName, MusicSource& clock,
                                 const std::vector<int64_t>& targets) {
  constexpr int kFramesAfter = 3;
  std::vector<std::vector<std::vector<uint64_t>>> straight(targets.size());
  {
    Instance run(scriptName);
    const int64_t last = targets.back() + kFramesAfter;
    for (int64_t k = 0; k < last; ++k) {
      refreshMusicPosition(clock, replayFrameTime(k));
      run.script->frameAt(run.screen, replayFrameTime(k));
      for (size_t t = 0; t < targets.size(); ++t) {
        if (k >= targets[t] && k < targets[t] + kFramesAfter) straight[t].push_back(fingerprint(*run.script, run.screen));
      }
    }
  }
  for (size_t t = 0; t < targets.size(); ++t) {
    Instance seek(scriptName);
    const ReplayCount count = replayBefore(*seek.script, seek.screen, replayFrameTime(targets[t]), clock);
    EXPECT_EQ(count.frames, targets[t]);
    for (int i = 0; i < kFramesAfter; ++i) {
      const int64_t k = targets[t] + i;
      refreshMusicPosition(clock, replayFrameTime(k));
      seek.script->frameAt(seek.screen, replayFrameTime(k));
      EXPECT_EQ(fingerprint(*seek.script, seek.screen), straight[t][i]) << "seek to frame " << targets[t] << ", frame " << k;
    }
  }
}

}  // namespace

TEST(SeekReplay, TheShowcaseSeenAfterASeekIsTheStraightRunsInEveryScene) {
  InFolder demo(std::string(VELMOR_SOURCE_DIR) + "/demo");
  ModuleTimeline timeline;
  ASSERT_TRUE(buildModuleTimelineFromFile("showcase.mod", timeline));
  ModuleClockMusicSource clock(std::move(timeline));
  // Frames in each scene (7.68 s each from 0) and after the music's end.
  expectSeeksMatchStraightRun("demo.vlm", clock,
                              {1, 300, 545, 700, 1500, 2000, 2500, 3000, 3500, 3900, 4400, 4900, 5300, 5560});
}

TEST(SeekReplay, SurfacesThatFeedBackAreReplayedFromTheirLastFullWrite) {
  TempDir dir;
  std::vector<uint32_t> dots(64 * 64, 0);
  for (size_t i = 0; i < dots.size(); i += 37) dots[i] = 0xFF8040u;
  dir.write("dots.bmp", makeBmp24(64, 64, dots));
  // `trail` is cleared once at pattern 0, then smeared and added to for
  // ever; the screen shows it with a fading copy of itself; the swarm moves
  // while switched on and stays still after.
  dir.write("demo.vlm",
            "[VLM_FX_Generator]\nVLM_BoxClearSurface clr\nVLM_BoxYBlur smear 0\nVLM_BoxXBlur streak\n"
            "VLM_BoxSprite put add\nVLM_BoxCopier cp\nVLM_BoxFader dim sub\nVLM_BoxParticules sparks 30\n"
            "[/VLM_FX_Generator]\n[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\nVLM_FnctIntervale first 0 0\n"
            "VLM_FnctIntervale early 0 1\nVLM_FnctSin x 1.3 0 200 256\nVLM_FnctSin y 0.7 0 100 128\n"
            "VLM_FnctSin amount 0.5 0 0.05 0.1\nVLM_FnctSin zoom 0 0 0 1\nVLM_FnctSin level 0 0 0 0.1\n"
            "VLM_FnctSin pull 0 0 0 2\n[/VLM_Fonction]\n[VLM_Surface]\n"
            "VLM_Surface dots \"dots.bmp\"\nVLM_Surface trail 512 256\n[/VLM_Surface]\n[CABLAGE]\n"
            "clr trail on first\nsmear trail amount on\nput trail dots x y zoom on on\nstreak trail level on\n"
            "sparks trail dots pull on on early\ndim OUT level on on\nput OUT trail x y zoom on on\n"
            "[/CABLAGE]\n");
  InFolder folder(dir.path());
  StreamClockMusicSource clock(125.0);
  expectSeeksMatchStraightRun("demo.vlm", clock, {2, 100, 240, 400, 500});
}
