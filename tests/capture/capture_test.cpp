/*
 * Runs the capture program as a user would, decodes the video it wrote and compares pictures and
 * sound with what the engine's own renderer gives. The ShowcaseCapture tests share one folder with
 * the demo, prepared before the first of them, and write their videos to folders of their own.
 * Lossless videos are compared bit for bit, by checksum or by whole frames, while lossy ones must
 * stay under a mean error. The remaining tests cover refused runs, the help text and the layout
 * that places the 512 x 256 screen in a video frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "capture/decoded_video.h"
#include "capture/frame_layout.h"
#include "raster/VLM_Surface.h"
#include "raster/checksum.h"
#include "support/test_support.h"
#include "timing/music_position.h"

namespace {

// The rate expected of runs that pass no --fps. renderedChecksums asks the renderer for 60 in its
// own arguments, so the two must change together.
constexpr double kFps = 60.0;

// A relative --out name is resolved against workDir, so a test that inspects a folder for
// leftovers passes that folder here.
RunResult runCapture(const std::vector<std::string>& args, const std::string& workDir) {
  return runProgram(VELMOR_CAPTURE_PATH, args, workDir);
}

// The showcase in a folder of links, with its stream as a WAV file and an
// Engine.stream.ini that names it: made once for all tests.
class ShowcaseCapture : public ::testing::Test {
 protected:
  // Links keep the files made below out of the source tree: showcase.wav and Engine.wav.ini land
  // beside the links. Subfolders of the demo are not linked.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempDir>();
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMOR_SOURCE_DIR) + "/demo")) {
      if (entry.is_regular_file()) {
        std::filesystem::create_symlink(entry.path(), folder_->file(entry.path().filename().string()));
      }
    }
    // Must succeed before any test uses Engine.wav.ini, which names the WAV file made here.
    const RunResult stream = runProgram(VELMOR_MODULE_TO_STREAM_PATH, {"showcase.mod", "showcase.wav"}, folder_->path());
    ASSERT_EQ(stream.exitCode, 0) << stream.err;
    folder_->write("Engine.wav.ini",
                   "[OPTIONS]\nStartImage = start.jpg\n[VLM_SCRIPT]\nFileName = demo.vlm\n"
                   "[VLM_ZIK]\nType = 1\nFileName = showcase.wav\nBPM = 125\n");
  }
  static void TearDownTestSuite() { folder_.reset(); }
  static const std::string& demo() { return folder_->path(); }

  // velmor-render's checksums of the frames at k / 60 for the given settings.
  static std::vector<uint64_t> renderedChecksums(const std::string& ini, int frames) {
    const RunResult render = runRender({"--ini", ini, "--fps", "60", "--frames", std::to_string(frames), "--checksums"},
                                       demo());
    // An ASSERT cannot be used in a function that returns a value. After a failure the list may be
    // short, so callers check its size before they index it.
    EXPECT_EQ(render.exitCode, 0) << render.err;
    std::vector<uint64_t> sums;
    // Each line holds a time and a hexadecimal checksum; the time is read only to step over it.
    std::istringstream lines(render.out);
    std::string time;
    std::string sum;
    while (lines >> time >> sum) sums.push_back(std::stoull(sum, nullptr, 16));
    return sums;
  }

 private:
  // Static because GoogleTest builds a new fixture object for each test. It is set only between
  // the suite's set-up and tear-down, and demo() must not be called outside that span.
  static std::unique_ptr<TempDir> folder_;
};
std::unique_ptr<TempDir> ShowcaseCapture::folder_;

// Puts decoded words into a surface so that they go through surfaceChecksum. The copy does not
// check bounds: words must not hold more than width * height entries.
uint64_t checksumOf(const std::vector<uint32_t>& words, int32_t width, int32_t height) {
  VLM_Surface surface(width, height);
  std::copy(words.begin(), words.end(), surface.pixels);
  return surfaceChecksum(surface);
}

// The range is in words, with to left out, and must lie inside words. The whole word has to be 0,
// its top byte included.
bool allBlack(const std::vector<uint32_t>& words, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (words[i] != 0u) return false;
  }
  return true;
}

// Mean difference per channel between a decoded frame and the screen
// placed by the layout.
double meanError(const std::vector<uint32_t>& decoded, const VLM_Surface& screen, const FrameLayout& layout) {
  std::vector<uint32_t> expected;
  placeScreen(screen, layout, expected);
  // A wrong size counts as a huge error, which fails a check for less. It would pass a check for
  // more, so such a check needs one for less on the same video beside it.
  if (expected.size() != decoded.size()) return 1e9;
  double sum = 0.0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Three channels at shifts 0, 8 and 16; the top byte is left out. Against 0x102030, 0x102036
    // adds 6 to the sum, or 2 on average for that pixel.
    for (int shift = 0; shift < 24; shift += 8) {
      sum += std::abs(static_cast<int>((decoded[i] >> shift) & 0xFF) - static_cast<int>((expected[i] >> shift) & 0xFF));
    }
  }
  return sum / (3.0 * static_cast<double>(expected.size()));
}

// What the container and its streams say, at 60 frames per second.
struct Streams {
  const char* container;  // the start of the demuxer's name
  const char* videoCodec;
  const char* pixelFormat;
  const char* audioCodec;
  int32_t width, height;
};

void expectStreams(const DecodedVideo& video, const Streams& want) {
  // Compares the start only, because a demuxer's name can list several formats, as in
  // "mov,mp4,m4a".
  EXPECT_EQ(video.container.find(want.container), 0u) << video.container;
  EXPECT_EQ(video.videoCodec, want.videoCodec);
  EXPECT_EQ(video.pixelFormat, want.pixelFormat);
  EXPECT_EQ(video.audioCodec, want.audioCodec);
  EXPECT_EQ(video.width, want.width);
  EXPECT_EQ(video.height, want.height);
  EXPECT_DOUBLE_EQ(video.fps, kFps);
}

// Positions count single values of the interleaved channels. A range past the end gives 0, so
// missing sound fails a check for loudness but would pass one for silence.
float peak(const std::vector<float>& samples, size_t from, size_t to) {
  float most = 0.0f;
  for (size_t i = from; i < to && i < samples.size(); ++i) most = std::max(most, std::fabs(samples[i]));
  return most;
}

}  // namespace

TEST_F(ShowcaseCapture, LosslessFramesAreTheRenderersFramesBitForBit) {
  // The module for three seconds, the stream for one.
  struct Case {
    const char* ini;
    int frames;
  };
  for (const Case c : {Case{"Engine.ini", 180}, Case{"Engine.wav.ini", 60}}) {
    SCOPED_TRACE(c.ini);
    const double seconds = c.frames / kFps;
    TempDir out;
    const RunResult capture = runCapture({demo(), "--ini", c.ini, "--to", std::to_string(seconds), "--lossless",
                                          "--scale", "1", "--out", out.file("showcase.mkv")},
                                         out.path());
    ASSERT_EQ(capture.exitCode, 0) << capture.err;
    // The progress line must reach the full count, as in "frame 180/180".
    const std::string done = "frame " + std::to_string(c.frames) + "/" + std::to_string(c.frames);
    EXPECT_NE(capture.err.find(done), std::string::npos) << capture.err;

    const DecodedVideo video = decodeVideo(out.file("showcase.mkv"), true);
    ASSERT_TRUE(video.opened);
    // gbrp keeps the colours as RGB, without the rounding of a conversion to YUV, which is what
    // makes equal checksums possible.
    expectStreams(video, {"matroska", "h264", "gbrp", "flac", 512, 256});
    ASSERT_EQ(video.frames.size(), static_cast<size_t>(c.frames));

    // A separate run of the renderer, with the same settings and from the same folder, gives the
    // reference.
    const std::vector<uint64_t> rendered = renderedChecksums(c.ini, c.frames);
    ASSERT_EQ(rendered.size(), static_cast<size_t>(c.frames));
    const bool stream = std::string(c.ini) != "Engine.ini";
    for (size_t k = 0; k < video.frames.size(); ++k) {
      // A stream's frames are shown once it has played 0.1 s; black before.
      const double time = static_cast<float>(k / kFps);
      // Frame 6 falls on 0.1 s itself, so the rounding of k / 60 to float decides on which side of
      // the limit it lands.
      if (stream && time <= kStreamPresentAfterSeconds) {
        EXPECT_TRUE(allBlack(video.frames[k], 0, video.frames[k].size())) << "frame " << k;
      } else {
        EXPECT_EQ(checksumOf(video.frames[k], 512, 256), rendered[k]) << "frame " << k;
      }
    }

    // Sound as long as the pictures, within one frame, and music in it.
    ASSERT_EQ(video.audioRate, 44100);
    const double soundSeconds = static_cast<double>(video.audio.size() / 2) / video.audioRate;
    // One picture lasts 1/60 s, or 735 samples at 44100 Hz.
    EXPECT_NEAR(soundSeconds, seconds, 1.0 / kFps);
    EXPECT_GT(peak(video.audio, 0, video.audio.size()), 0.05f);
  }
}

TEST_F(ShowcaseCapture, SharedFormatHasItsFramesSizeRateAndSound) {
  TempDir out;
  const RunResult capture =
      runCapture({demo(), "--ini", "Engine.wav.ini", "--to", "2", "--out", out.file("showcase.mp4")}, out.path());
  ASSERT_EQ(capture.exitCode, 0) << capture.err;
  const DecodedVideo video = decodeVideo(out.file("showcase.mp4"), true);
  ASSERT_TRUE(video.opened);
  // No --scale is given, so the size is that of the default, twice the 512 x 256 screen.
  expectStreams(video, {"mov,mp4", "h264", "yuv420p", "aac", 1024, 512});
  EXPECT_EQ(video.frameCount, 120);
  ASSERT_EQ(video.audioRate, 44100);
  // AAC codes whole frames of 1024 samples: the last one may run over.
  const double soundSeconds = static_cast<double>(video.audio.size() / 2) / video.audioRate;
  // One picture and one AAC frame together allow about 0.04 s.
  EXPECT_NEAR(soundSeconds, 2.0, 1.0 / kFps + 1024.0 / 44100);
  // The music plays from the start: sound in every half second.
  for (int half = 0; half < 4; ++half) {
    // Half a second is 22050 samples for each of two channels, so the second half starts at value
    // 44100.
    const size_t from = static_cast<size_t>(half) * 22050 * 2;
    EXPECT_GT(peak(video.audio, from, from + 22050 * 2), 0.02f) << "half second " << half;
  }
  // The pictures are the engine's, give or take the lossy coding.
  ASSERT_EQ(runRender({"--ini", "Engine.wav.ini", "--times", "1", "--out", out.file("one.bmp")}, demo()).exitCode, 0);
  VLM_Surface rendered;
  loadBmpInto(rendered, out.file("one.bmp"));
  ASSERT_EQ(video.frames.size(), 120u);
  // Frame 60 at 60 frames per second is the picture at 1 s, the time rendered above.
  EXPECT_LT(meanError(video.frames[60], rendered, layoutForScale(2)), 4.0);
  // Shows that the limit of 4.0 is tight enough to tell one moment of the demo from another.
  EXPECT_GT(meanError(video.frames[30], rendered, layoutForScale(2)), 4.0);  // a frame half a second away
}

TEST_F(ShowcaseCapture, OddScalesAreCodedFromTheWholeFrame) {
  TempDir out;
  const RunResult capture = runCapture(
      {demo(), "--ini", "Engine.wav.ini", "--from", "10", "--to", "10.1", "--scale", "3", "--out", out.file("s3.mkv")},
      out.path());
  ASSERT_EQ(capture.exitCode, 0) << capture.err;
  const DecodedVideo video = decodeVideo(out.file("s3.mkv"), true);
  ASSERT_TRUE(video.opened);
  EXPECT_EQ(video.width, 1536);
  EXPECT_EQ(video.height, 768);
  // 0.1 s at 60 frames per second. The first of the six belongs to 10 s, so frames count from
  // --from.
  ASSERT_EQ(video.frames.size(), 6u);
  ASSERT_EQ(runRender({"--ini", "Engine.wav.ini", "--times", "10", "--out", out.file("ten.bmp")}, demo()).exitCode, 0);
  VLM_Surface rendered;
  loadBmpInto(rendered, out.file("ten.bmp"));
  EXPECT_LT(meanError(video.frames[0], rendered, layoutForScale(3)), 4.0);
}

TEST_F(ShowcaseCapture, IntroAndPaddedHeightPlaceTheEnginesPictures) {
  TempDir out;
  const RunResult capture = runCapture({demo(), "--intro", "--to", "0.25", "--fps", "30", "--lossless", "--height",
                                        "300", "--out", out.file("intro.mkv")},
                                       out.path());
  ASSERT_EQ(capture.exitCode, 0) << capture.err;
  const DecodedVideo video = decodeVideo(out.file("intro.mkv"), true);
  ASSERT_TRUE(video.opened);
  EXPECT_EQ(video.width, 512);
  EXPECT_EQ(video.height, 300);
  EXPECT_DOUBLE_EQ(video.fps, 30.0);
  // Three seconds of start image, 255 fade steps, then 8 demo frames.
  ASSERT_EQ(video.frames.size(), 90u + 255u + 8u);

  VLM_Surface start;
  ASSERT_EQ(start.loadJpeg(std::string(VELMOR_SOURCE_DIR) + "/demo/start.jpg"), 0);
  const FrameLayout layout = layoutForHeight(300);
  // 300 rows hold the 256 of the screen once; half of the 44 left over goes above it.
  EXPECT_EQ(layout.top, 22);
  VLM_Surface screen(512, 256);
  std::vector<uint32_t> expected;
  // Compares with the screen as it stands at the call, so the caller draws the wanted picture
  // first.
  const auto checkFrame = [&](size_t index, const char* what) {
    placeScreen(screen, layout, expected);
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing 153600 words.
    EXPECT_TRUE(video.frames[index] == expected) << what << ", frame " << index;
  };
  screen.copy(start);
  checkFrame(0, "start image");
  checkFrame(89, "start image");
  // One step per frame, from 255 down to 1: factor 255 is frame 90, 128 is frame 217 and 1 is
  // frame 344, the last before the demo.
  for (const int32_t factor : {255, 128, 1}) {
    // Copied again each time, because fade changes the screen itself and steps would otherwise add
    // up.
    screen.copy(start);
    screen.fade(factor);
    checkFrame(90 + 255 - factor, "fade step");
  }
  // The black rows above and below the picture stay black on demo frames.
  const std::vector<uint32_t>& last = video.frames.back();
  EXPECT_TRUE(allBlack(last, 0, 22 * 512));
  EXPECT_TRUE(allBlack(last, (22 + 256) * 512, last.size()));
  EXPECT_FALSE(allBlack(last, 22 * 512, (22 + 256) * 512));

  // Silence while the start image shows, the module after; as long as the video.
  const size_t introSamples = static_cast<size_t>((90 + 255) * 44100 / 30) * 2;
  // 345 frames at 30 per second are 507150 samples per channel. The sound is lossless here, so
  // silence can be required to be exactly 0.
  EXPECT_EQ(peak(video.audio, 0, introSamples), 0.0f);
  EXPECT_GT(peak(video.audio, introSamples, video.audio.size()), 0.02f);
  EXPECT_NEAR(static_cast<double>(video.audio.size() / 2) / 44100, video.frames.size() / 30.0, 1.0 / 30);
}

TEST(Capture, ProblemsGiveTheirMessageAndLeaveNoFile) {
  TempDir demo;
  ASSERT_EQ(runProgram(VELMOR_GEN_TEST_DEMO_PATH, {demo.path(), "module"}, demo.path()).exitCode, 0);
  // Left open at the end: the wiring case below adds an unknown box after the valid cls line, and
  // then the closing tag.
  const std::string goodScript = "[VLM_FX_Generator]\nVLM_BoxClearSurface cls\n[/VLM_FX_Generator]\n"
                                 "[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n"
                                 "[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\ncls OUT on\n";
  struct Case {
    const char* name;
    std::string script;  // demo.vlm, when not empty
    std::string music;   // music.mod's bytes, when not empty
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const std::string outFolder = demo.file("out");
  // The exit codes fall into groups: 1 for a path that cannot be used, 2 for a request that cannot
  // be met, 15 for the engine's own errors over script, music or wiring.
  const Case cases[] = {
      {"folder that does not exist", "", "", {"--out", demo.file("none/x.mp4")}, 1, demo.file("none/x.mp4")},
      {"unknown container", "", "", {"--out", outFolder + "/x.unknown"}, 2, "cannot tell a container"},
      {"container without pictures", "", "", {"--out", outFolder + "/x.wav"}, 2, "cannot hold libx264"},
      {"lossless into MP4", "", "", {"--out", outFolder + "/x.mp4", "--lossless"}, 2, "use an .mkv name"},
      {"output is a folder", "", "", {"--out", outFolder}, 1, "is a folder"},
      {"invalid script", "[CABLAGE]\n", "", {"--out", outFolder + "/x.mkv"}, 15, "Script non valide!!"},
      {"unusable music", "", "not a module", {"--out", outFolder + "/x.mkv"}, 15, "Can't load music"},
      {"settings missing", "", "", {"--ini", "absent.ini", "--out", outFolder + "/x.mkv"}, 1, "absent.ini"},
      {"wiring fails while capturing", goodScript + "ghost OUT\n[/CABLAGE]\n", "",
       {"--out", outFolder + "/x.mkv", "--to", "1"}, 15, "variable de type FXBOX non définie : ghost"},
      {"nothing to capture", "", "", {"--out", outFolder + "/x.mkv", "--from", "5", "--to", "4"}, 2, "nothing to capture"},
  };
  // Read before the loop, which overwrites both files; cases with an empty field get these bytes
  // back.
  const std::vector<uint8_t> module = readBytes(demo.file("music.mod"));
  const std::vector<uint8_t> script = readBytes(demo.file("demo.vlm"));
  for (const Case& c : cases) {
    // Starts each case with an empty folder, so a file left by one case is not blamed on the next.
    std::filesystem::remove_all(outFolder);
    std::filesystem::create_directory(outFolder);
    demo.write("demo.vlm", c.script.empty() ? script : std::vector<uint8_t>(c.script.begin(), c.script.end()));
    demo.write("music.mod", c.music.empty() ? module : std::vector<uint8_t>(c.music.begin(), c.music.end()));
    std::vector<std::string> args = {demo.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = runCapture(args, outFolder);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    // Holds for failures in the middle of a capture too: no partial or temporary file may stay.
    EXPECT_TRUE(std::filesystem::is_empty(outFolder)) << c.name;
    // The missing folder of the first case must not be created on the user's behalf.
    EXPECT_FALSE(std::filesystem::exists(demo.file("none"))) << c.name;
  }
  // The same demo, repaired, captures.
  demo.write("demo.vlm", script);
  demo.write("music.mod", module);
  const RunResult good = runCapture({demo.path(), "--to", "0.5", "--out", "good.mkv"}, outFolder);
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_TRUE(std::filesystem::exists(outFolder + "/good.mkv"));
  // Exactly one entry, so no temporary file is left beside the finished video.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outFolder), std::filesystem::directory_iterator()), 1);
}

TEST(Capture, HelpNamesEveryOption) {
  TempDir dir;
  const RunResult help = runCapture({"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"DEMO_FOLDER", "--out", "--fps", "--scale", "--height", "--from", "--to", "--intro",
                             "--lossless", "--crf"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CaptureLayout, ScalesAndPadsWithHardPixels) {
  struct Case {
    FrameLayout layout;
    int32_t scale, width, height, top;
  };
  // The scale is the largest whole one that fits: 1080 / 256 gives 4, 1024 rows, and 28 above. For
  // 767, scale 2 leaves 255 rows, of which 126 go above and 129 below, not 127 and 128: the top is
  // an even row in every case here.
  const Case cases[] = {
      {layoutForScale(1), 1, 512, 256, 0},    {layoutForScale(2), 2, 1024, 512, 0},
      {layoutForHeight(1080), 4, 2048, 1080, 28}, {layoutForHeight(767), 2, 1024, 767, 126},
      {layoutForHeight(256), 1, 512, 256, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.layout.scale, c.scale);
    EXPECT_EQ(c.layout.width, c.width);
    EXPECT_EQ(c.layout.height, c.height);
    EXPECT_EQ(c.layout.top, c.top);
  }
  // A width of 0 reports that no layout exists: 255 rows cannot hold the screen even once, and a
  // scale of 0 has no size.
  EXPECT_EQ(layoutForHeight(255).width, 0);
  EXPECT_EQ(layoutForScale(0).width, 0);

  VLM_Surface screen(512, 256);
  for (int32_t y = 0; y < 256; ++y) {
    // A different value for each pixel and never 0, so a misplaced pixel or one taken for the
    // black border is noticed.
    for (int32_t x = 0; x < 512; ++x) screen.at(x, y) = static_cast<uint32_t>(y * 512 + x + 1);
  }
  const FrameLayout layout = layoutForHeight(800);  // scale 3, 16 rows above
  std::vector<uint32_t> frame;
  placeScreen(screen, layout, frame);
  ASSERT_EQ(frame.size(), 1536u * 800u);
  for (int32_t y = 0; y < 800; ++y) {
    // Steps of 7 save time and still reach all three positions within a block of 3 columns.
    for (int32_t x = 0; x < 1536; x += 7) {
      const int32_t row = y - 16;
      // Output (7, 20) is row 4 of the picture and shows screen pixel (2, 1). The sign is tested
      // before dividing, since -1 / 3 is 0 and would pass for the first row.
      const uint32_t want = row >= 0 && row < 768 ? screen.at(x / 3, row / 3) : 0u;
      ASSERT_EQ(frame[static_cast<size_t>(y) * 1536 + x], want) << x << "," << y;
    }
  }
}
