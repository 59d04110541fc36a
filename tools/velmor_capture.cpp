// Captures a demo to a video file: every frame exactly the frame the engine
// draws at its demo time k / F, with the music rendered beside it to the
// sample. Runs headless, faster than real time.
//
//   velmor-capture [DEMO_FOLDER] --out FILE [--fps F] [--scale N | --height H]
//                  [--from T] [--to T] [--intro] [--lossless | --crf Q]

#include <CLI/CLI.hpp>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/messages.h"
#include "capture/frame_layout.h"
#include "capture/music_track.h"
#include "capture/video_file.h"
#include "demo/demo_opener.h"
#include "demo/intro.h"
#include "script/shared_state.h"

namespace {

// libx264's speed presets: the fastest. The whole showcase at the defaults
// takes 0.4 s of processor time per second of video (superfast 0.7,
// veryfast 1.1: bench/capture_speed.sh), so capturing stays twice as fast
// as real time even with one free core; the files are about a third
// larger than superfast's at the same quality setting.
constexpr const char* kSharedPreset = "ultrafast";
constexpr const char* kLosslessPreset = "ultrafast";
constexpr int kExitCaptureFailed = 1;
constexpr int kExitUsage = 2;

struct Options {
  std::string folder = ".";
  std::string out;
  std::string ini = "Engine.ini";
  double fps = 60.0;
  int32_t scale = 2;
  int32_t height = 0;
  double from = 0.0;
  double to = -1.0;
  bool intro = false;
  bool lossless = false;
  int32_t crf = 20;
  std::string preset;
};

// The file being written, removed on every way out but success.
char temporaryName[4096] = {};

void removeTemporary() {
  if (temporaryName[0] != '\0') unlink(temporaryName);
  temporaryName[0] = '\0';
}

void onSignal(int signalNumber) {
  if (temporaryName[0] != '\0') unlink(temporaryName);
  _exit(128 + signalNumber);
}

// Fatal messages of the engine end the process without unwinding: this
// sink removes the partial file first. Parameter errors ("Erreur!!!!") are
// not fatal and leave it.
class RemoveOnFatal : public MessageSink {
 public:
  void showError(const std::string& caption, const std::string&) override {
    if (caption != kParameterErrorCaption) removeTemporary();
  }
};

[[noreturn]] void fail(const std::string& problem, int exitCode) {
  removeTemporary();
  std::fprintf(stderr, "velmor-capture: %s\n", problem.c_str());
  std::exit(exitCode);
}

std::string clockText(double seconds) {
  const long whole = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

// Frames done and total, frames per second, time left: at most twice a
// second, on one line rewritten in place.
class Progress {
 public:
  explicit Progress(int64_t total) : total_(total), start_(std::chrono::steady_clock::now()) {}
  void frameDone(int64_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (done < total_ && now - shown_ < std::chrono::milliseconds(500)) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0.0 ? done / seconds : 0.0;
    const double left = rate > 0.0 ? (total_ - done) / rate : 0.0;
    std::fprintf(stderr, "\rvelmor-capture: frame %lld/%lld  %.1f fps  %s left ", static_cast<long long>(done),
                 static_cast<long long>(total_), rate, clockText(left).c_str());
    if (done == total_) std::fprintf(stderr, "\n");
    std::fflush(stderr);
  }
  double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  int64_t total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_{};
};

// Sound for the video frames written so far: the music (or silence) up to
// frame `frames`'s end, so that sample n plays at n / rate.
class SoundFeed {
 public:
  SoundFeed(MusicTrack& track, VideoFile& video, double fps)
      : track_(track), video_(video), fps_(fps), buffer_(static_cast<size_t>(8192) * track.channels()) {}
  void skipMusic(double seconds) {
    int64_t left = static_cast<int64_t>(seconds * track_.sampleRate());
    const int64_t chunk = static_cast<int64_t>(buffer_.size()) / track_.channels();
    while (left > 0) {
      const int64_t got = track_.read(buffer_.data(), std::min(left, chunk));
      if (got <= 0) break;
      left -= got;
    }
  }
  void upToFrame(int64_t frames, bool music) {
    const int64_t target = static_cast<int64_t>(std::floor(frames * track_.sampleRate() / fps_));
    const int64_t chunk = static_cast<int64_t>(buffer_.size()) / track_.channels();
    while (fed_ < target) {
      const int64_t count = std::min(chunk, target - fed_);
      int64_t got = music && !ended_ ? track_.read(buffer_.data(), count) : 0;
      if (music && got < count) ended_ = true;
      std::fill(buffer_.begin() + got * track_.channels(), buffer_.begin() + count * track_.channels(), 0.0f);
      const std::string problem = video_.writeAudio(buffer_.data(), count);
      if (!problem.empty()) fail(problem, kExitCaptureFailed);
      fed_ += count;
    }
  }

 private:
  MusicTrack& track_;
  VideoFile& video_;
  double fps_;
  std::vector<float> buffer_;
  int64_t fed_ = 0;
  bool ended_ = false;
};

// The command line; false when the program is to end with `exitCode`
// (help, a bad option).
bool readOptions(int argc, char** argv, Options& options, int& exitCode) {
  CLI::App app{
      "Captures a demo to a video file, frame-exact, with its music. Reads Engine.ini in DEMO_FOLDER like the\n"
      "engine; video frame k shows demo time k / F (from --from on), audio sample n plays at n / rate.\n"
      "Default: H.264 (yuv420p) and AAC, for MP4. --lossless: H.264 in RGB at quantizer 0 (decoded, bit for bit\n"
      "the engine's frames) and FLAC, for Matroska (.mkv). The container follows the --out name's extension.\n"
      "Exit codes: 0 done, 1 the file could not be made, 2 bad options, and the engine's own codes when the\n"
      "demo does not load. No partial file is left behind."};
  app.add_option("DEMO_FOLDER", options.folder, "the demo folder (default: the current folder)");
  app.add_option("--out", options.out, "the video file to write (.mp4, .mkv, ...)")->required();
  app.add_option("--ini", options.ini, "the settings file in the demo folder (default Engine.ini)");
  app.add_option("--fps", options.fps, "frames per second (default 60)")->check(CLI::Range(1.0, 1000.0));
  auto* scale = app.add_option("--scale", options.scale, "whole-number upscale, hard pixels (default 2)")
                    ->check(CLI::Range(1, 8));
  app.add_option("--height", options.height,
                 "frame height: the largest whole scale that fits, padded with black (e.g. 1080)")
      ->check(CLI::Range(256, 4320))
      ->excludes(scale);
  app.add_option("--from", options.from, "first demo time in seconds (default 0)")->check(CLI::NonNegativeNumber);
  app.add_option("--to", options.to, "end demo time in seconds (default: when the music ends)")
      ->check(CLI::PositiveNumber);
  app.add_flag("--intro", options.intro, "begin with the start image (3 s) and its 255-step fade, as the engine");
  auto* lossless = app.add_flag("--lossless", options.lossless, "lossless: H.264 in RGB at quantizer 0 and FLAC, for .mkv");
  app.add_option("--crf", options.crf, "H.264 quality, 0 (best) to 51 (default 20)")
      ->check(CLI::Range(0, 51))
      ->excludes(lossless);
  app.add_option("--preset", options.preset,
                 std::string("libx264 speed preset (default ") + kSharedPreset + ", lossless " + kLosslessPreset + ")");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    exitCode = app.exit(error);
    return false;
  }
  return true;
}

// The video file's settings from the options; bad ones end the program
// before anything is read or written.
VideoSettings videoSettings(const Options& options, const std::filesystem::path& target) {
  VideoSettings video;
  video.fileName = target.string();
  video.layout = options.height > 0 ? layoutForHeight(options.height) : layoutForScale(options.scale);
  video.fps = options.fps;
  video.lossless = options.lossless;
  video.crf = options.crf;
  video.preset = !options.preset.empty() ? options.preset : options.lossless ? kLosslessPreset : kSharedPreset;
  if (std::filesystem::is_directory(target)) fail(options.out + " is a folder", kExitCaptureFailed);
  const std::string problem = VideoFile::check(video);
  if (!problem.empty()) fail(problem, kExitUsage);
  return video;
}

// The demo, opened from its folder like the engine, and the frames to write.
struct Capture {
  std::unique_ptr<MusicTrack> track;
  std::unique_ptr<MusicSource> clock;
  std::unique_ptr<VLM_Surface> startImage;  // with --intro
  std::unique_ptr<VLM_Surface> screen;
  std::unique_ptr<VLM_Script> script;
  int64_t introFrames = 0;
  int64_t demoFrames = 0;
};

// Any failure ends the process with the engine's message before a file exists.
Capture openCapture(const Options& options) {
  if (chdir(options.folder.c_str()) != 0) {
    fail("cannot enter " + options.folder + ": " + std::strerror(errno), kExitCaptureFailed);
  }
  const DemoSettings settings = readDemoSettings(options.ini);
  Capture capture;
  capture.track = openMusicTrack(settings.music);
  capture.clock = makeMusicClock(settings.music);
  if (options.intro) capture.startImage = loadStartImage(settings);
  capture.screen = makeScreen();
  capture.script = openDemoOrStop(settings.scriptName, capture.clock.get());

  const double end = options.to >= 0.0 ? options.to : capture.track->durationSeconds();
  if (!(end > options.from)) fail("nothing to capture: the end time is not after the start time", kExitUsage);
  capture.demoFrames = static_cast<int64_t>(std::ceil((end - options.from) * options.fps - 1e-9));
  capture.introFrames = options.intro ? introFrameCount(options.fps) : 0;
  return capture;
}

// The temporary file beside the target, with the permissions of a file made
// the usual way (not mkstemp's 0600); removed on every way out but success.
std::string makeTemporaryFile(const std::filesystem::path& target) {
  std::string pattern = target.string() + ".part-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) fail("cannot write " + target.string() + ": " + std::strerror(errno), kExitCaptureFailed);
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  close(descriptor);
  std::snprintf(temporaryName, sizeof temporaryName, "%s", pattern.c_str());
  static RemoveOnFatal sink;
  setMessageSink(&sink);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signalNumber, onSignal);
  return pattern;
}

// Writes the intro and the demo's frames with their sound into the
// temporary file; returns the seconds it took.
double encode(const Options& options, VideoSettings video, Capture& capture) {
  video.audioRate = capture.track->sampleRate();
  video.audioChannels = capture.track->channels();
  VideoFile file;
  std::string problem = file.open(video);
  if (!problem.empty()) fail(problem, kExitCaptureFailed);
  SoundFeed sound(*capture.track, file, options.fps);
  sound.skipMusic(options.from);
  Progress progress(capture.introFrames + capture.demoFrames);
  int64_t written = 0;
  const auto writeScreen = [&](const VLM_Surface& shown, bool music) {
    const std::string writeProblem = file.writeFrame(shown);
    if (!writeProblem.empty()) fail(writeProblem, kExitCaptureFailed);
    ++written;
    sound.upToFrame(written, music);
    progress.frameDone(written);
  };

  VLM_Surface& screen = *capture.screen;
  for (int64_t k = 0; k < capture.introFrames; ++k) {
    drawIntroFrame(screen, *capture.startImage, k, options.fps);
    writeScreen(screen, false);
  }
  // Until the music lets frames be shown, the last picture shown stays: the
  // black of the cleared screen or of the fade's last step.
  VLM_Surface black(kScreenWidth, kScreenHeight);
  for (int64_t k = 0; k < capture.demoFrames; ++k) {
    const auto time = static_cast<float>(options.from + static_cast<double>(k) / options.fps);
    capture.script->frameAt(screen, time);
    writeScreen(sharedState().presentEnabled ? screen : black, true);
  }

  problem = file.finish();
  if (!problem.empty()) fail(problem, kExitCaptureFailed);
  return progress.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int exitCode = 0;
  if (!readOptions(argc, argv, options, exitCode)) return exitCode;
  av_log_set_level(AV_LOG_ERROR);  // FFmpeg's own problems only, not its banners

  const std::filesystem::path target = std::filesystem::absolute(options.out);
  VideoSettings video = videoSettings(options, target);
  Capture capture = openCapture(options);
  video.writeName = makeTemporaryFile(target);
  const double seconds = encode(options, video, capture);
  if (std::rename(temporaryName, target.c_str()) != 0) {
    fail("cannot write " + target.string() + ": " + std::strerror(errno), kExitCaptureFailed);
  }
  temporaryName[0] = '\0';
  const int64_t totalFrames = capture.introFrames + capture.demoFrames;
  std::fprintf(stderr, "velmor-capture: wrote %s: %lld frames, %.2f s of video in %.1f s\n", target.c_str(),
               static_cast<long long>(totalFrames), totalFrames / options.fps, seconds);
  return 0;
}
