// Headless renderer: runs a demo script frame by frame at given demo times
// and writes the frames as BMP or PNG files. Runs in the current directory,
// like the engine.
//
//   velmor-render --script FILE [--times T1,T2,...] [--position P:R:F | --bpm B]
//                 [--out PATTERN] [--surface NAME]

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "raster/VLM_Surface.h"
#include "raster/bmp_file.h"
#include "raster/checksum.h"
#include "simd/cpu_features.h"
#include "raster/pixel.h"
#include "raster/png_file.h"
#include "demo/demo_opener.h"
#include "timing/HiResTimer.h"

namespace {

// Holds the raw command line. An empty string or a zero means "not given"; only `times` starts
// with a usable value, so a run without time options renders the single frame at 0 s.
struct Options {
  std::string script;
  std::string times = "0";
  // `fps` and `frames` work as a pair: when both are above zero they replace `times`, and either
  // one alone has no effect.
  double fps = 0.0;
  int frames = 0;
  std::string position;
  double bpm = 0.0;
  std::string out;
  std::string surface;
  std::string ini;
  std::string timing;
  bool checksums = false;
  bool thumbnail = false;
};

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the suffix. The comparison is case-sensitive: ".PNG" does not match ".png".
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Splits at commas and keeps the given order, so "0,1.5" gives two frames. An empty item, as in
// "1,,2", makes std::stof throw and ends the program with 2; an empty list gives no times and so
// no frames.
std::vector<float> parseTimes(const std::string& list) {
  std::vector<float> times;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) {
    try {
      times.push_back(std::stof(item));
    } catch (const std::exception&) {
      std::fprintf(stderr, "velmor-render: bad time '%s'\n", item.c_str());
      std::exit(2);
    }
  }
  return times;
}

// Half the size: each pixel the per-channel mean of a 2 x 2 block.
void halve(const VLM_Surface& source, VLM_Surface& half) {
  // The target is reallocated only when its size differs, so a caller passing the same surface for
  // each frame pays for it once. The integer division drops the last column or row of an odd-sized
  // source, which keeps 2 * x + 1 and 2 * y + 1 inside it.
  if (!half.hasSize(source.width / 2, source.height / 2)) half.allocate(source.width / 2, source.height / 2);
  for (int32_t y = 0; y < half.height; ++y) {
    for (int32_t x = 0; x < half.width; ++x) {
      const uint32_t block[4] = {source.at(2 * x, 2 * y), source.at(2 * x + 1, 2 * y), source.at(2 * x, 2 * y + 1),
                                 source.at(2 * x + 1, 2 * y + 1)};
      // Channels are summed apart so that no carry spills into a neighbouring channel. The
      // division truncates: 10, 11, 11, 11 sum to 43 and give 10.
      uint32_t red = 0, green = 0, blue = 0;
      for (const uint32_t p : block) {
        red += redOf(p);
        green += greenOf(p);
        blue += blueOf(p);
      }
      half.at(x, y) = makePixel(red / 4, green / 4, blue / 4);
    }
  }
}

// Replaces the first "%d" only, by plain text search: "f%d.png" with index 7 becomes "f7.png",
// without zero padding. Other percent signs stay as they are, since the pattern never serves as a
// printf format.
std::string frameFileName(const std::string& pattern, size_t index) {
  const size_t at = pattern.find("%d");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + std::to_string(index) + pattern.substr(at + 2);
}

// The music source: fixed position, stream arithmetic at a tempo, the
// Engine.ini music (a stream at its tempo, or a module timed from its own
// rows, speeds and tempos), or position 0:0:0.
std::unique_ptr<MusicSource> makeMusicSource(const Options& options, const DemoSettings* settings) {
  // The order of these tests is the precedence: a position or tempo from the command line wins
  // over the music of the settings file.
  if (!options.position.empty()) {
    MusicPosition position;
    // All three numbers must be read: "2:16:0" sets pattern 2, row 16, fraction 0, while "2:16"
    // yields two and ends the program.
    if (std::sscanf(options.position.c_str(), "%d:%d:%d", &position.pattern, &position.row,
                    &position.rowFraction) != 3) {
      std::fprintf(stderr, "velmor-render: --position takes PATTERN:ROW:FRACTION\n");
      std::exit(2);
    }
    return std::make_unique<FixedMusicSource>(position);
  }
  if (options.bpm > 0.0) return std::make_unique<StreamClockMusicSource>(options.bpm);
  if (settings != nullptr) return makeMusicClock(settings->music);
  return std::make_unique<FixedMusicSource>(MusicPosition{});
}

}  // namespace

// Settles and checks the options first, then builds the music source, the screen and the script,
// and last renders the times one by one. Command-line mistakes found here and failed writes return
// 2, a rejected instruction level 1.
int main(int argc, char** argv) {
  Options options;
  CLI::App app{"Renders frames of a demo script without a display."};
  app.footer("Environment: VELMOR_ISA=baseline|avx2|avx512 caps the instruction level (default: the processor's best).");
  app.add_option("--script", options.script, "demo script, relative to the current directory");
  app.add_option("--times", options.times, "comma-separated demo times in seconds (default 0)");
  app.add_option("--fps", options.fps, "with --frames: render N frames at times k / F");
  app.add_option("--frames", options.frames, "number of frames with --fps");
  auto* position = app.add_option("--position", options.position, "fixed music position PATTERN:ROW:FRACTION");
  app.add_option("--bpm", options.bpm, "stream music at this tempo, position from the demo time")
      ->excludes(position);
  app.add_option("--out", options.out, "output file pattern; %d is the frame index; .bmp or .png");
  app.add_option("--surface", options.surface, "write this script surface instead of the screen");
  app.add_option("--ini", options.ini,
                 "read the script name and the music from this Engine.ini: a stream's tempo, or a module's "
                 "own timing");
  app.add_option("--timing", options.timing, "write each frame's demo time and render milliseconds to this file");
  app.add_flag("--thumbnail", options.thumbnail, "write frames at half size (the mean of each 2 x 2 block)");
  app.add_flag("--checksums", options.checksums, "print each frame's demo time and pixel checksum (hexadecimal)");
  CLI11_PARSE(app, argc, argv);
  const std::string levelError = cpu_features::capFromEnvironment();
  if (!levelError.empty()) {
    std::fprintf(stderr, "velmor-render: %s\n", levelError.c_str());
    return 1;
  }

  // With --ini the script is the one it names, as the engine opens it: a
  // missing name fails to open ("Script non trouvé!!").
  std::unique_ptr<DemoSettings> settings;
  if (!options.ini.empty()) {
    settings = std::make_unique<DemoSettings>(readDemoSettings(options.ini));
    // A script given with --script is kept; the settings file then supplies only the music.
    if (options.script.empty()) options.script = settings->scriptName;
  }
  if (options.script.empty() && settings == nullptr) {
    std::fprintf(stderr, "velmor-render: --script is required\n%s", app.help().c_str());
    return 2;
  }
  if (!options.out.empty() && !endsWith(options.out, ".bmp") && !endsWith(options.out, ".png")) {
    std::fprintf(stderr, "velmor-render: --out must end in .bmp or .png\n");
    return 2;
  }
  std::vector<float> times;
  if (options.fps > 0.0 && options.frames > 0) {
    // Each time is computed from its index rather than by adding a step, so rounding does not
    // build up: at 50 fps frame 3 is 3 / 50 = 0.06 s.
    for (int k = 0; k < options.frames; ++k) times.push_back(static_cast<float>(k / options.fps));
  } else {
    times = parseTimes(options.times);
  }
  // Without the index each frame would get the same file name and overwrite the one before.
  if (times.size() > 1 && !options.out.empty() && options.out.find("%d") == std::string::npos) {
    std::fprintf(stderr, "velmor-render: --out needs %%d (the frame index) to write %zu frames\n", times.size());
    return 2;
  }

  // Declared before the script, which receives a raw pointer to it: locals are destroyed in
  // reverse order, so the music source outlives the script.
  std::unique_ptr<MusicSource> music = makeMusicSource(options, settings.get());
  const std::unique_ptr<VLM_Surface> screenSurface = makeScreen();
  VLM_Surface& screen = *screenSurface;
  const std::unique_ptr<VLM_Script> opened = openDemoOrStop(options.script, music.get());
  VLM_Script& script = *opened;

  // Points at the surface to export and owns nothing. The name is looked up once, before the loop,
  // so an unknown one stops the run before a frame is rendered.
  const VLM_Surface* written = &screen;
  if (!options.surface.empty()) {
    written = script.findSurface(options.surface);
    if (written == nullptr) {
      std::fprintf(stderr, "velmor-render: no surface named '%s'\n", options.surface.c_str());
      return 2;
    }
  }
  FILE* timingFile = nullptr;
  if (!options.timing.empty()) {
    timingFile = std::fopen(options.timing.c_str(), "w");
    if (timingFile == nullptr) {
      std::fprintf(stderr, "velmor-render: cannot write %s\n", options.timing.c_str());
      return 2;
    }
    std::fprintf(timingFile, "time,milliseconds\n");
  }
  HiResTimer frameTimer;
  VLM_Surface thumbnail;
  for (size_t index = 0; index < times.size(); ++index) {
    frameTimer.start();
    script.frameAt(screen, times[index]);
    // The timer is read before checksums and file writing, so the figure covers frameAt alone;
    // seconds times 1000 gives milliseconds.
    if (timingFile != nullptr) std::fprintf(timingFile, "%.6f,%.4f\n", times[index], frameTimer.elapsed() * 1000.0);
    // The checksum is taken from the full-size surface, so --thumbnail does not change it.
    if (options.checksums) {
      std::printf("%g %016llx\n", static_cast<double>(times[index]),
                  static_cast<unsigned long long>(surfaceChecksum(*written)));
    }
    // Without --out the frames are still rendered, which lets a run produce timings or checksums
    // only.
    if (options.out.empty()) continue;
    const std::string fileName = frameFileName(options.out, index);
    const VLM_Surface* image = written;
    if (options.thumbnail) {
      halve(*written, thumbnail);
      image = &thumbnail;
    }
    // The pattern's ending was checked before the loop and inserting the index leaves it intact,
    // so a name that is not .png is .bmp here.
    const int32_t status =
        endsWith(fileName, ".png") ? writeSurfacePng(fileName, *image) : writeSurfaceBmp(fileName, *image);
    // The first failed write ends the run; frames already written stay on disk.
    if (status != 0) {
      std::fprintf(stderr, "velmor-render: cannot write %s\n", fileName.c_str());
      return 2;
    }
  }
  if (timingFile != nullptr) std::fclose(timingFile);
  return 0;
}
