// Writes a small demo folder for the engine's end-to-end tests: Engine.ini,
// a short script, a start image (JPEG), a picture (BMP) and the music, a
// generated four-channel MOD module or a generated WAV stream.
//
//   velmor-gen-test-demo FOLDER [module|stream|both] [--show-infos]
//
// With "both", the module and the WAV are written and Engine.ini names the
// module; tests switch by rewriting Engine.ini.

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


#include "platform/bitmap_font.h"
#include "content/mod_writer.h"
#include "raster/VLM_Surface.h"
#include "raster/jpeg_writer.h"
#include "raster/bmp_file.h"

namespace {

bool writeFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool writeText(const std::string& fileName, const std::string& text) {
  return writeFile(fileName, std::vector<uint8_t>(text.begin(), text.end()));
}

// Start image: a warm gradient with the word "START".
void drawStartImage(VLM_Surface& image) {
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      image.at(x, y) = (static_cast<uint32_t>(120 + y / 2) << 16) | (static_cast<uint32_t>(x / 4) << 8) | 40u;
    }
  }
  drawText(image.pixels, image.width, image.height, 196, 110, "START", 0x00FFFFFFu, 4);
}

// Picture: colour bars and a checker, easy to recognise in a screenshot.
void drawPicture(VLM_Surface& picture) {
  constexpr uint32_t kBars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x202020};
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      picture.at(x, y) = y < 160 ? kBars[x / 64] : (((x / 16) + (y / 16)) % 2 == 0 ? 0x303060u : 0xC0C0F0u);
    }
  }
  drawText(picture.pixels, picture.width, picture.height, 150, 190, "VELMOR TEST", 0x00000000u, 3);
}

// A four-channel ProTracker module: one looped 32-byte sample and two
// patterns of arpeggios, played in the order 0 1 0 1 (about 31 seconds).
std::vector<uint8_t> makeModule() {
  ModModule module("velmor test");
  ModSample square;
  square.name = "square";
  for (int32_t i = 0; i < 32; ++i) square.data.push_back(static_cast<int8_t>(i < 16 ? 48 : -48));
  square.loopLength = 32;
  const uint8_t sample = static_cast<uint8_t>(module.addSample(square));
  constexpr uint16_t kPeriods[2][4] = {{428, 339, 285, 214}, {381, 302, 254, 190}};
  for (int p = 0; p < 2; ++p) {
    const int pattern = module.addPattern();
    for (int row = 0; row < 64; row += 4) {
      const uint16_t period = kPeriods[p][(row / 4) % 4];
      module.note(pattern, row, 0) = {sample, period};
      if (row % 16 == 0) module.note(pattern, row, 1) = {sample, static_cast<uint16_t>(period * 2)};
    }
  }
  module.setOrder({0, 1, 0, 1});
  return module.encode();
}

// Ten seconds of 16-bit mono at 22050 Hz: a beep every half second.
std::vector<uint8_t> makeWav() {
  constexpr int32_t kRate = 22050;
  constexpr int32_t kFrames = kRate * 10;
  std::vector<uint8_t> out(44 + kFrames * 2, 0);
  auto put32 = [&out](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&out](size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(&out[0], "RIFF", 4);
  put32(4, static_cast<uint32_t>(out.size() - 8));
  std::memcpy(&out[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, kRate);
  put32(28, kRate * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&out[36], "data", 4);
  put32(40, kFrames * 2);
  for (int32_t i = 0; i < kFrames; ++i) {
    const bool beep = (i % (kRate / 2)) < kRate / 10;
    const double value = beep ? std::sin(i * 2.0 * 3.14159265358979 * 660.0 / kRate) * 8000.0 : 0.0;
    put16(44 + static_cast<size_t>(i) * 2, static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFFF);
  }
  return out;
}

constexpr const char* kScript =
    "[VLM_FX_Generator]\n"
    "VLM_BoxCopier cp\n"
    "VLM_BoxFader fd sub\n"
    "[/VLM_FX_Generator]\n"
    "[VLM_Fonction]\n"
    "VLM_FnctSin on 0 0 0 1\n"
    "VLM_FnctSin lvl 3 0 0.5 0.5\n"
    "[/VLM_Fonction]\n"
    "[VLM_Surface]\n"
    "VLM_Surface pic \"picture.bmp\"\n"
    "[/VLM_Surface]\n"
    "[CABLAGE]\n"
    "cp OUT pic on on\n"
    "fd OUT lvl on on\n"
    "[/CABLAGE]\n";

}  // namespace

int main(int argc, char** argv) {
  std::string outputFolder;
  std::string music = "module";
  bool showInfos = false;
  CLI::App app{"Writes a small demo folder for the engine's end-to-end tests."};
  app.add_option("FOLDER", outputFolder, "an existing folder")->required();
  app.add_option("MUSIC", music, "module, stream (a WAV file) or both (Engine.ini names the module)")
      ->check(CLI::IsMember({"module", "stream", "both"}));
  app.add_flag("--show-infos", showInfos, "ShowInfos = 1 in Engine.ini");
  CLI11_PARSE(app, argc, argv);
  const std::string folder = outputFolder + "/";
  VLM_Surface start(512, 256);
  drawStartImage(start);
  VLM_Surface picture(512, 256);
  drawPicture(picture);
  bool ok = writeSurfaceJpeg(folder + "start.jpg", start, 95, false) == 0 && writeSurfaceBmp(folder + "picture.bmp", picture) == 0 &&
            writeText(folder + "demo.vlm", kScript);
  if (music == "module" || music == "both") ok = ok && writeFile(folder + "music.mod", makeModule());
  if (music == "stream" || music == "both") ok = ok && writeFile(folder + "music.wav", makeWav());
  const bool stream = music == "stream";
  const std::string ini = std::string("[OPTIONS]\nShowInfos=") + (showInfos ? "1" : "0") +
                          "\nStartImage=start.jpg\n[VLM_SCRIPT]\nFileName=demo.vlm\n[VLM_ZIK]\n" +
                          (stream ? "Type=1\nFileName=music.wav\nBPM=120\n" : "Type=0\nFileName=music.mod\n");
  ok = ok && writeText(folder + "Engine.ini", ini);
  if (!ok) {
    std::fprintf(stderr, "velmor-gen-test-demo: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
