/*
 * Checks the geometry and the drawing of the timeline strip. A TimelineView maps pixels to times
 * and back, and the band, lane and step functions turn a pointer position into what lies under it.
 * The drawing test paints into a plain pixel buffer and mostly compares pixels with each other, so
 * apart from the white time cursor it does not depend on exact colours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "author/timeline_strip.h"
#include "author/tracker_tables.h"
#include "timing/ModuleTimeline.h"
#include "timing/audio_summary.h"

namespace {

uint32_t pixelAt(const std::vector<uint32_t>& pixels, int32_t x, int32_t y) {
  return pixels[static_cast<size_t>(y) * kStripWidth + x];
}

}  // namespace

TEST(TimelineView, ZoomKeepsTheTimeUnderTheMouseAndStaysInTheDemo) {
  TimelineView view;
  view.showAll(100.0);
  EXPECT_DOUBLE_EQ(view.timeAt(256), 50.0);
  // The strip is 512 pixels wide, so pixel 128 shows 25 s. Halving the span to 50 s moves the
  // start to 25 - 50 * 128 / 512 = 12.5 s, which keeps 25 s at that pixel.
  view.zoom(0.5, 128, 100.0);
  EXPECT_DOUBLE_EQ(view.span, 50.0);
  EXPECT_DOUBLE_EQ(view.timeAt(128), 25.0);
  view.zoom(0.5, 0, 100.0);
  EXPECT_DOUBLE_EQ(view.start, 12.5) << "the time under the left edge stays";
  EXPECT_DOUBLE_EQ(view.span, 25.0);
  view.zoom(100.0, 500, 100.0);
  EXPECT_DOUBLE_EQ(view.start, 0.0);
  EXPECT_DOUBLE_EQ(view.span, 100.0) << "never wider than the demo";
  view.zoom(0.1, 256, 100.0);
  // The window runs from 45 s to 55 s here, so follow has to move it, without passing the end of
  // the demo.
  view.follow(95.0, 100.0);
  EXPECT_LE(view.start, 95.0);
  EXPECT_GE(view.start + view.span, 95.0);
  EXPECT_LE(view.start + view.span, 100.0 + 1e-9);
}

TEST(TimelineStrip, BandsLanesStepsAndLevelsUnderThePointer) {
  EXPECT_EQ(stripBandAt(kRulerTop), StripBand::Ruler);
  EXPECT_EQ(stripBandAt(kSoundTop), StripBand::Sound);
  EXPECT_EQ(stripBandAt(kStepsTop + 1), StripBand::Steps);
  EXPECT_EQ(stripBandAt(kLanesTop), StripBand::Lanes);
  EXPECT_EQ(stripBandAt(kStripHeight), StripBand::None);
  EXPECT_EQ(laneAt(kLanesTop, 3), 0);
  EXPECT_EQ(laneAt(kLanesTop + laneRowHeight(3), 3), 1);
  EXPECT_EQ(laneAt(kStripHeight - 1, 3), -1) << "below the last lane";
  // The row height is worked out from the lane count, so both calls must get the same count.
  EXPECT_EQ(laneAt(kLanesTop + 2 * laneRowHeight(46), 46), 2);
  EXPECT_EQ(stepAt(0), 0);
  EXPECT_EQ(stepAt(kStripWidth - 1), 63);
  EXPECT_EQ(stepLevelAt(kStepsTop + kStepsHeight - 1), 0);
  EXPECT_EQ(stepLevelAt(kStepsTop), 15);
}

TEST(TimelineStrip, RulersOfAModuleAndOfAStream) {
  ModuleTimeline timeline;
  // Two rows of order 0, then order 1.
  timeline.addBlock(4410, 0, 0, 6, 125);
  timeline.addBlock(4410, 0, 1, 6, 125);
  timeline.addBlock(4410, 1, 0, 6, 125);
  const RulerMarks module = moduleRuler(timeline);
  ASSERT_EQ(module.rows.size(), 3u);
  EXPECT_DOUBLE_EQ(module.rows[2].time, 0.2);
  EXPECT_EQ(module.rows[2].order, 1);
  EXPECT_DOUBLE_EQ(streamRuler(120.0).beatSeconds, 0.5);
}

TEST(TimelineStrip, LanesLightWhereTheirBoxIsOnAndMutedOnesGreyOut) {
  const std::vector<WiringLane> lanes{{0, "a", {{0.0, 5.0}}}, {10, "b", {{5.0, 10.0}}}};
  const RulerMarks ruler = streamRuler(120.0);
  AudioSummary sound;
  const std::vector<float> loud(44100, 0.9f);
  sound.add(loud.data(), loud.size());
  sound.finish();
  TimelineContent content{10.0, &ruler, &sound, &lanes};
  TimelineView view;
  view.showAll(10.0);
  TimelineState state;
  state.time = 7.5;
  std::vector<uint32_t> pixels(static_cast<size_t>(kStripWidth) * kStripHeight);
  drawTimelineStrip(pixels.data(), content, view, state);
  const int32_t height = laneRowHeight(2);
  // With 10 s over 512 pixels, x = 100 is at about 1.95 s and x = 300 at about 5.86 s: one in each
  // half, both clear of the cursor at x = 384.
  const uint32_t on = pixelAt(pixels, 100, kLanesTop);
  EXPECT_NE(on, pixelAt(pixels, 100, kLanesTop + height)) << "lane b is off in the first half";
  EXPECT_EQ(on, pixelAt(pixels, 300, kLanesTop + height));
  EXPECT_EQ(pixelAt(pixels, view.xAt(7.5), kLanesTop + 1), 0x00FFFFFFu) << "the current time";
  const int32_t middle = kSoundTop + kSoundHeight / 2;
  EXPECT_NE(pixelAt(pixels, 20, middle), pixelAt(pixels, 300, middle)) << "sound in the first second only";

  state.laneShown = {1, 0};
  drawTimelineStrip(pixels.data(), content, view, state);
  EXPECT_NE(pixelAt(pixels, 300, kLanesTop + height), on) << "a muted lane";

  TrackerTable table{"kick", 0, std::string(64, '0')};
  // Step 3 is raised to 15 while step 4 stays at 0, so the two columns must differ near the top.
  table.digits[3] = 'F';
  state.tracker = &table;
  drawTimelineStrip(pixels.data(), content, view, state);
  const int32_t top = kStepsTop + 6;
  EXPECT_NE(pixelAt(pixels, 3 * kStepWidth + 1, top), pixelAt(pixels, 4 * kStepWidth + 1, top))
      << "a full step reaches the top of the band";
}
