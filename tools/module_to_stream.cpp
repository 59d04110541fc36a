// Renders a tracker module once through its order list with libopenmpt, to
// a 44100 Hz stereo 16-bit stream file: FLAC when the name ends in ".flac"
// (the same bytes on every run), Ogg Vorbis for ".ogg", WAV otherwise.
//
//   velmor-module-to-stream MODULE OUTPUT

#include <CLI/CLI.hpp>
#include <libopenmpt/libopenmpt.hpp>
#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::string moduleName;
  std::string name;
  CLI::App app{"Renders a tracker module once through its order list to a 44100 Hz stereo 16-bit stream file:\n"
               "FLAC for .flac (the same bytes on every run), Ogg Vorbis for .ogg, WAV otherwise."};
  app.add_option("MODULE", moduleName, "the tracker module")->required();
  app.add_option("OUTPUT", name, "the stream file to write")->required();
  CLI11_PARSE(app, argc, argv);
  std::ifstream input(moduleName, std::ios::binary);
  if (!input) {
    std::fprintf(stderr, "velmor-module-to-stream: cannot read %s\n", moduleName.c_str());
    return 1;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  try {
    openmpt::module module(bytes);
    module.set_repeat_count(0);
    module.ctl_set_integer("dither", 0);  // no random dither: the same bytes on every run
    constexpr int kRate = 44100;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    const auto endsWith = [&name](const std::string& suffix) {
      return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    info.format = endsWith(".flac")  ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_16)
                  : endsWith(".ogg") ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS)
                                     : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* output = sf_open(name.c_str(), SFM_WRITE, &info);
    if (output == nullptr) {
      std::fprintf(stderr, "velmor-module-to-stream: cannot write %s\n", name.c_str());
      return 1;
    }
    std::vector<int16_t> frames(2 * 4096);
    for (;;) {
      const std::size_t count = module.read_interleaved_stereo(kRate, 4096, frames.data());
      if (count == 0) break;
      sf_writef_short(output, frames.data(), static_cast<sf_count_t>(count));
    }
    sf_close(output);
  } catch (const openmpt::exception& error) {
    std::fprintf(stderr, "velmor-module-to-stream: %s\n", error.what());
    return 1;
  }
  return 0;
}
