/*
 * Checks the way from an Engine.ini text to a demo ready to play: reading the settings, opening
 * the script they name, then the screen, the music clock and the intro frames. The settings tests
 * on file text go through settingsFrom, which writes a temporary file for the reader. The opener
 * tests fill the settings structs by hand, so a reading error does not show there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/demo_opener.h"
#include "demo/demo_settings.h"
#include "demo/intro.h"
#include "script/IniFile.h"
#include "script/shared_state.h"
#include "timing/music_position.h"
#include "support/test_support.h"

namespace {

// Four empty section pairs are enough for kScriptLoaded; bad.vlm below, with the CABLAGE pair
// alone, gives kScriptInvalid.
const std::string kValidScript =
    "[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\n[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n"
    "[CABLAGE]\n[/CABLAGE]\n";

DemoSettings settingsFrom(const std::string& text) {
  TempDir dir;
  dir.write("Engine.ini", text);
  return readDemoSettings(dir.file("Engine.ini"));
}

}  // namespace

TEST(DemoSettings, EveryKeyIsReadWithTheLineItStandsOn) {
  const DemoSettings settings = settingsFrom(
      "[OPTIONS]\nShowInfos = 1\nStartImage = \"start image.jpg\"\n\n[VLM_SCRIPT]\nFileName = demo.vlm\n"
      "[VLM_ZIK]\nType = 1\nFileName = music.wav\nBPM = 125.5\n");
  EXPECT_EQ(settings.showInfos, 1);
  EXPECT_EQ(settings.startImage, "start image.jpg");
  EXPECT_EQ(settings.scriptName, "demo.vlm");
  EXPECT_TRUE(settings.music.isStream());
  EXPECT_EQ(settings.music.fileName, "music.wav");
  EXPECT_EQ(settings.music.tempo, 125.5);
  const SettingLines& lines = settings.lines;
  EXPECT_EQ(lines.showInfos, 2);
  EXPECT_EQ(lines.startImage, 3);
  EXPECT_EQ(lines.scriptName, 6);
  EXPECT_EQ(lines.musicType, 8);
  EXPECT_EQ(lines.musicFile, 9);
  EXPECT_EQ(lines.tempo, 10);
}

// A missing key, and a number that does not begin with a number, leave the
// engine's defaults: no overlay, empty names, a module, 140 beats a minute.
TEST(DemoSettings, MissingKeysAndNonNumbersKeepTheDefaults) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"no keys at all", "[OPTIONS]\n"},
      {"numbers that are words", "[OPTIONS]\nShowInfos = yes\n[VLM_ZIK]\nType = stream\nBPM = fast\n"},
      {"keys in the wrong case", "[OPTIONS]\nshowinfos 1\n[VLM_ZIK]\ntype 1\nbpm 90\n"},
  };
  for (const Case& c : cases) {
    const DemoSettings settings = settingsFrom(c.text);
    EXPECT_EQ(settings.showInfos, 0) << c.name;
    EXPECT_EQ(settings.startImage, "") << c.name;
    EXPECT_EQ(settings.scriptName, "") << c.name;
    EXPECT_FALSE(settings.music.isStream()) << c.name;
    EXPECT_EQ(settings.music.tempo, 140.0) << c.name;
    EXPECT_EQ(settings.lines.showInfos == 0, std::string(c.name) != "numbers that are words") << c.name;
    EXPECT_EQ(settings.lines.scriptName, 0) << c.name;
  }
}

TEST(DemoSettings, TheKnownSectionsAreTheOnesReadFromTheFile) {
  std::vector<std::string> names;
  for (const SettingsSection& section : settingsSections()) names.emplace_back(section.name);
  EXPECT_EQ(names, (std::vector<std::string>{"[OPTIONS]", "[VLM_SCRIPT]", "[VLM_ZIK]"}));
}

TEST(DemoOpener, LoadResultsMapToTheEnginesMessages) {
  EXPECT_EQ(loadFailureMessage(kScriptLoaded), nullptr);
  EXPECT_STREQ(loadFailureMessage(kScriptNotFound), "Script non trouvé!!");
  EXPECT_STREQ(loadFailureMessage(kScriptInvalid), "Script non valide!!");
}

TEST(DemoOpener, OpensTheScriptTheSettingsName) {
  resetSharedState();
  TempDir dir;
  dir.write("good.vlm", kValidScript);
  dir.write("bad.vlm", "[CABLAGE]\n[/CABLAGE]\n");
  struct Case {
    std::string scriptName;
    LoadResult result;
  };
  // An empty name, which is what a missing FileName leaves, counts as not found.
  const Case cases[] = {
      {dir.file("good.vlm"), kScriptLoaded},
      {dir.file("bad.vlm"), kScriptInvalid},
      {dir.file("absent.vlm"), kScriptNotFound},
      {"", kScriptNotFound},
  };
  for (const Case& c : cases) {
    DemoSettings settings;
    settings.scriptName = c.scriptName;
    const OpenedDemo demo = openDemo(settings, nullptr);
    EXPECT_EQ(demo.result, c.result) << c.scriptName;
    // A failed load still hands back a script object, so callers must tell failure by result, not
    // by a null script.
    ASSERT_NE(demo.script, nullptr) << c.scriptName;
  }
}

TEST(DemoOpener, TheScreenIsBlack512By256) {
  const std::unique_ptr<VLM_Surface> screen = makeScreen();
  // A wrong size must stop the test here, since the loop below indexes 131072 pixels.
  ASSERT_TRUE(screen->hasSize(512, 256));
  for (int32_t i = 0; i < 512 * 256; ++i) ASSERT_EQ(screen->pixels[i], 0u) << i;
}

TEST(DemoOpener, AStreamClockCountsAtTheSettingsTempo) {
  // 140 is the default tempo, so 125 and 60 show that the clock follows the settings.
  for (const double tempo : {140.0, 125.0, 60.0}) {
    MusicSettings music;
    music.type = 1;
    music.tempo = tempo;
    const std::unique_ptr<MusicSource> clock = makeMusicClock(music);
    const MusicReading reading = clock->readPosition(7.3);
    ASSERT_TRUE(reading.position.has_value()) << tempo;
    const MusicPosition expected = streamPositionFromSeconds(7.3, tempo);
    EXPECT_EQ(reading.position->pattern, expected.pattern) << tempo;
    EXPECT_EQ(reading.position->row, expected.row) << tempo;
    EXPECT_EQ(reading.position->rowFraction, expected.rowFraction) << tempo;
  }
}

// Three seconds of the start image, then factors 255 down to 1, one a frame.
TEST(Intro, StillFramesThenOneFadeStepAFrame) {
  EXPECT_EQ(introStillFrames(60.0), 180);
  EXPECT_EQ(introFrameCount(60.0), 180 + 255);
  EXPECT_EQ(introStillFrames(25.0), 75);
  // 3 * 29.97 = 89.91 gives 90, so the frame count is not cut down to 89.
  EXPECT_EQ(introStillFrames(29.97), 90);

  VLM_Surface image(512, 256);
  for (int32_t i = 0; i < 512 * 256; ++i) image.pixels[i] = 0x80C0FFu;
  VLM_Surface screen(512, 256);
  struct Case {
    int64_t frame;
    int32_t factor;  // 0: the image as it is
  };
  // Both sides of the change, then the last of the 435 frames. The factor is 255 - (frame - 180):
  // 181 gives 254 and 434 gives 1.
  const Case cases[] = {{0, 0}, {179, 0}, {180, 255}, {181, 254}, {434, 1}};
  for (const Case& c : cases) {
    drawIntroFrame(screen, image, c.frame, 60.0);
    VLM_Surface expected(512, 256);
    expected.copy(image);
    if (c.factor > 0) expected.fade(c.factor);
    // The image has one colour, so pixel 100 stands for the rest in a readable failure; the
    // checksum compares the whole surface.
    EXPECT_EQ(screen.pixels[100], expected.pixels[100]) << c.frame;
    EXPECT_EQ(surfaceChecksum(screen), surfaceChecksum(expected)) << c.frame;
  }
  // Frame 434 still has factor 1, so the black step is drawn by a direct call.
  drawFadeStep(screen, image, kFadeSteps - 1);
  EXPECT_EQ(screen.pixels[0], 0u);  // the last step is black
}
