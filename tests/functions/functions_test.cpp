/*
 * Runs script functions as a script would: created by keyword, set up from a parameter text, then
 * updated and read. The time is an argument of update, but the music position travels through
 * sharedState(), so it must be set before each update. Tests that change it reset the shared state
 * at the end, which also holds the random sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "script/keyword_tables.h"
#include "script/shared_state.h"

namespace {

struct Sample {
  MusicPosition music;
  float time;
  float expected;
};

struct FunctionCase {
  const char* keyword;
  const char* params;
  std::vector<Sample> samples;
};

}  // namespace

TEST(Functions, FormulasAtTheirEdgeValues) {
  const double kTwoPi = 6.283185307179586;
  // VLM_FnctTime with "2 10 5" is 2 * (time - 10) + 5, so time 0 gives -15. VLM_FnctTime2 counts
  // 64 rows of 256 fractions and ignores the pattern: 128 / 256 / 64 = 0.0078125. The strobe "4 1
  // 2" is on while row % 4 is at most 2.
  const FunctionCase cases[] = {
      {"VLM_FnctTime", " 1 0 0", {{{}, 3.25f, 3.25f}}},
      {"VLM_FnctTime", " 2 10 5", {{{}, 0.0f, -15.0f}, {{}, 10.0f, 5.0f}, {{}, 11.0f, 7.0f}}},
      {"VLM_FnctTime", "", {{{}, 4.0f, 4.0f}}},  // speed 1 by default
      {"VLM_FnctSin", " 6.283185307 0 1 0", {{{}, 0.25f, 1.0f}, {{}, 1.25f, 1.0f}}},
      {"VLM_FnctSin", " 0 0 0 0.5", {{{}, 123.0f, 0.5f}}},
      {"VLM_FnctConstante", " 7 8 9", {{{}, 5.0f, 0.0f}}},
      {"VLM_FnctTime2", " 1 0 0", {{{0, 32, 0}, 0.0f, 0.5f}, {{1, 0, 0}, 0.0f, 0.0f}, {{0, 0, 128}, 0.f, 0.0078125f}}},
      {"VLM_FnctStrobo", " 4 1 0", {{{0, 0, 0}, 0, 1.0f}, {{0, 60, 0}, 0, 1.0f}, {{0, 61, 0}, 0, 0.0f}}},
      {"VLM_FnctStrobo", " 4 1 2",
       {{{0, 0, 0}, 0, 1.0f}, {{0, 2, 0}, 0, 1.0f}, {{0, 3, 0}, 0, 0.0f}, {{0, 6, 0}, 0, 1.0f}, {{0, 7, 0}, 0, 0.0f}}},
      {"VLM_FnctStrobo", " 0 1 0", {{{0, 5, 0}, 0, 0.0f}}},  // period 0: off
      {"VLM_FnctIntervale", " 3 5", {{{2, 63, 0}, 0, 0.0f}, {{3, 0, 0}, 0, 1.0f}, {{5, 63, 0}, 0, 1.0f}, {{6, 0, 0}, 0, 0.0f}}},
      {"VLM_FnctIntervale", " 5 3", {{{4, 0, 0}, 0, 0.0f}}},
  };
  for (const FunctionCase& c : cases) {
    std::unique_ptr<VLM_Fonction> function = createFunctionByKeyword(c.keyword);
    ASSERT_NE(function, nullptr) << c.keyword;
    function->init(c.params);
    // One object takes all samples in turn, so a value left from the sample before would show.
    for (const Sample& s : c.samples) {
      sharedState().music = s.music;
      function->update(s.time);
      EXPECT_NEAR(function->value(), s.expected, 1e-5) << c.keyword << c.params << " at row " << s.music.row;
    }
  }
  (void)kTwoPi;
  resetSharedState();
}

TEST(Functions, TrackerRowTableModes) {
  // Entry 0 is F, entry 63 is 6, all others 3.
  const std::string table = "F" + std::string(62, '3') + "6";
  struct Case {
    const char* mode;
    MusicPosition music;
    float expected;
  };
  // A table digit counts as digit / 15, times the second parameter, plus the third in mode 1: 6 /
  // 15 * 1.5 + 0.25 = 0.85.
  const Case cases[] = {
      {"0 1.5 9", {0, 0, 200}, 1.5f},             // mode 0 ignores the offset and the fraction
      {"0 1.5 9", {0, 64, 0}, 1.5f},              // row 64 reads entry 0
      {"1 1.5 0.25", {0, 63, 128}, 0.85f},        // row 63 holds entry 63 plus the offset
      {"1 1.5 0", {0, 127, 255}, 1.5f},           // row 127 slides from entry 63 to entry 0
      {"1 1.5 0", {0, 0, 0}, 1.5f * 255 * 0.003921569f},
      {"2 1.5 0", {0, 5, 0}, 0.0f},               // other modes leave the value as it was
  };
  for (const Case& c : cases) {
    // The last case needs a fresh tracker: it expects the untouched starting value 0.
    std::unique_ptr<VLM_Fonction> tracker = createFunctionByKeyword("VLM_FnctTracker");
    ASSERT_EQ(tracker->init(std::string(" ") + c.mode + " " + table), 0);
    sharedState().music = c.music;
    tracker->update(0.0f);
    EXPECT_NEAR(tracker->value(), c.expected, 1e-5) << c.mode << " row " << c.music.row;
  }
  resetSharedState();
}

TEST(Functions, TrackerRejectsShortOrBadWords) {
  // 63 digits are one too few; the second word is long enough at 71 characters, but G is no
  // hexadecimal digit.
  for (const std::string& word : {std::string(63, 'A'), std::string(10, '1') + "G" + std::string(60, '1'),
                                  std::string("")}) {
    std::unique_ptr<VLM_Fonction> tracker = createFunctionByKeyword("VLM_FnctTracker");
    testing::internal::CaptureStderr();
    // EXPECT, not ASSERT, so that a failure still reaches the call that ends the capture.
    EXPECT_EQ(tracker->init(" 0 1 0 " + word), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VLM_FnctTracker non valide!!"), std::string::npos);
  }
  // Negative rows never reach outside the row table.
  std::unique_ptr<VLM_Fonction> tracker = createFunctionByKeyword("VLM_FnctTracker");
  // With 64 equal entries the answer is 1.0 whichever entry is read and however the fraction
  // blends. A plain -70 % 64 would be -6 in C++.
  ASSERT_EQ(tracker->init(" 1 1 0 " + std::string(64, 'F')), 0);
  sharedState().music = MusicPosition{0, -70, 100};
  tracker->update(0.0f);
  EXPECT_NEAR(tracker->value(), 1.0f, 1e-5);
  resetSharedState();
}

// The values follow state = state * 214013 + 2531011 from state 1: 2745024 / 65536 gives 41.
TEST(NextRandom, FollowsTheLinearCongruentialSequence) {
  resetSharedState();
  EXPECT_EQ(nextRandom(), 41);
  EXPECT_EQ(nextRandom(), 18467);
  EXPECT_EQ(nextRandom(), 6334);
  resetSharedState();
  EXPECT_EQ(nextRandom(), 41);
  resetSharedState();
}
