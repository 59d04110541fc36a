/*
 * Feeds the peak summary two ways: first with 25 hand-placed samples whose bucket peaks are known,
 * then through the module renderer, which fills it while building a timeline. A bucket holds the
 * largest absolute sample, scaled to a byte and capped at 255.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/test_modules.h"
#include "timing/ModuleTimeline.h"
#include "timing/audio_summary.h"
#include "timing/module_timing.h"

TEST(AudioSummary, PeaksOfTenMillisecondBuckets) {
  AudioSummary sound(1000);  // 10 frames a bucket
  std::vector<float> samples(25, 0.0f);
  samples[3] = -0.5f;   // bucket 0
  samples[12] = 2.0f;   // bucket 1, beyond full scale
  samples[24] = 0.25f;  // bucket 2, left partly filled
  sound.add(samples.data(), samples.size());
  // 25 frames fill two buckets of 10; the last 5 frames stay pending until finish() closes their
  // bucket.
  EXPECT_EQ(sound.peaks().size(), 2u);
  sound.finish();
  ASSERT_EQ(sound.peaks(), (std::vector<uint8_t>{128, 255, 64}));
  // Whole buckets count: 3 of 10 ms, although 25 frames last 0.025 s.
  EXPECT_DOUBLE_EQ(sound.seconds(), 0.03);
  struct Case {
    double from, to;
    uint8_t peak;
  };
  // A range takes the highest bucket it touches: 0.005 to 0.015 meets buckets 0 and 1, giving 255.
  for (const Case c : {Case{0.0, 0.01, 128}, Case{0.005, 0.015, 255}, Case{0.02, 1.0, 64}, Case{0.5, 0.6, 0},
                       Case{0.01, 0.01, 0}, Case{-1.0, 0.001, 128}}) {
    EXPECT_EQ(sound.peakBetween(c.from, c.to), c.peak) << c.from << " to " << c.to;
  }
}

TEST(AudioSummary, AModuleRenderedForItsTimelineIsSummarizedAlongTheWay) {
  ModuleTimeline timeline;
  AudioSummary sound;
  ASSERT_TRUE(buildModuleTimeline(speedAndTempoChangingModule(), timeline, &sound));
  const double seconds = static_cast<double>(timeline.frames()) / ModuleTimeline::kSampleRate;
  EXPECT_NEAR(sound.seconds(), seconds, 0.01);
  ModuleTimeline alone;
  ASSERT_TRUE(buildModuleTimeline(speedAndTempoChangingModule(), alone));
  EXPECT_EQ(alone.frames(), timeline.frames()) << "the summary changes nothing of the timeline";
}
