/*
 * Replays a small wiring script against a stream clock and checks when each of its lines is on.
 * computeLanes gives one lane per wiring line, with the line's text, its offset in the script and
 * its spans of time; laneOnAt then answers for a single moment. Each test resets the shared state
 * before it loads a script, so that nothing from an earlier test enters the replay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/seek_replay.h"
#include "author/timeline_lanes.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "timing/MusicSource.h"

namespace {

// At 120 beats a minute a stream plays 16 rows a second: a pattern lasts 4 s.
const char* const kScript =
    "[VLM_FX_Generator]\nVLM_BoxClearSurface clr\nVLM_BoxInverseVideo inv\n[/VLM_FX_Generator]\n"
    "[VLM_Fonction]\nVLM_FnctIntervale second 1 1\nVLM_FnctStrobo beat 8 2 0\nVLM_FnctSin on 0 0 0 1\n"
    "[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\n; a comment has no lane\n"
    "clr OUT second on\ninv OUT on beat\n\ninv OUT\n[/CABLAGE]\n";

}  // namespace

TEST(TimelineLanes, EachLineIsLitWhereAllItsSwitchesAreAboveZero) {
  resetSharedState();
  VLM_Surface screen(512, 256);
  VLM_Script script;
  ASSERT_EQ(script.loadText(kScript), 0);
  StreamClockMusicSource clock(120.0);
  const std::vector<WiringLane> lanes = computeLanes(script, screen, clock, 10.0);
  // The comment and the blank line in the section give no lane, but the line without switches
  // does.
  ASSERT_EQ(lanes.size(), 3u);

  EXPECT_EQ(lanes[0].line, "clr OUT second on");
  EXPECT_EQ(std::string(kScript).substr(lanes[0].lineAt, lanes[0].line.size()), lanes[0].line);
  ASSERT_EQ(lanes[0].on.size(), 1u) << "pattern 1 only";
  EXPECT_DOUBLE_EQ(lanes[0].on[0].start, 4.0);
  EXPECT_DOUBLE_EQ(lanes[0].on[0].end, 8.0);

  // Rows 0 and 1 of every 8: 0.125 s on in each half second, to a frame.
  EXPECT_EQ(lanes[1].line, "inv OUT on beat");
  // Eight rows at 16 a second last 0.5 s, so 10 s of replay hold 20 flashes.
  ASSERT_EQ(lanes[1].on.size(), 20u);
  for (size_t i = 0; i < lanes[1].on.size(); ++i) {
    EXPECT_NEAR(lanes[1].on[i].start, 0.5 * static_cast<double>(i), kReplayStep) << i;
    EXPECT_NEAR(lanes[1].on[i].end - lanes[1].on[i].start, 0.125, kReplayStep) << i;
  }

  EXPECT_TRUE(lanes[2].on.empty()) << "missing switches keep a box off";

  struct Case {
    double time;
    bool on;
  };
  // A span includes its start and excludes its end: 4.0 is on, 8.0 is off.
  for (const Case c : {Case{3.99, false}, Case{4.0, true}, Case{6.0, true}, Case{7.999, true}, Case{8.0, false}}) {
    EXPECT_EQ(laneOnAt(lanes[0], c.time), c.on) << c.time;
  }
}

TEST(TimelineLanes, AScriptWithoutWiringHasNoLanes) {
  resetSharedState();
  VLM_Surface screen(512, 256);
  VLM_Script script;
  ASSERT_EQ(script.loadText("[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\n[/VLM_Fonction]\n"
                            "[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\n[/CABLAGE]\n"),
            0);
  StreamClockMusicSource clock(120.0);
  EXPECT_TRUE(computeLanes(script, screen, clock, 5.0).empty());
}
