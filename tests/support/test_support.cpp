#include "support/test_support.h"

#include "raster/cpu_features.h"
#include "raster/jpeg_writer.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() {
  char pattern[] = "/tmp/velmor-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream(file(name), std::ios::binary) << content;
}

void TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream stream(file(name), std::ios::binary);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& fileName) {
  std::ifstream stream(fileName, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

namespace {

// The tests, too, take their instruction level from VELMOR_ISA.
[[maybe_unused]] const bool levelCapped = [] {
  const std::string error = cpu_features::capFromEnvironment();
  if (error.empty()) return true;
  std::fprintf(stderr, "velmor_tests: %s\n", error.c_str());
  std::exit(1);
}();

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string readText(const std::string& fileName) {
  const std::vector<uint8_t> bytes = readBytes(fileName);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir) {
  TempDir capture;
  std::string command = "cd " + shellQuote(workDir) + " && " + shellQuote(program);
  for (const std::string& arg : args) command += " " + shellQuote(arg);
  command += " > " + shellQuote(capture.file("out")) + " 2> " + shellQuote(capture.file("err")) + " < /dev/null";
  const int status = std::system(command.c_str());
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readText(capture.file("out"));
  result.err = readText(capture.file("err"));
  return result;
}

RunResult runRender(const std::vector<std::string>& args, const std::string& workDir) {
  return runProgram(VELMOR_RENDER_PATH, args, workDir);
}

std::vector<uint8_t> makeBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels, bool topDown) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> bytes(54 + stride * height, 0);
  const auto put32 = [&bytes](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(topDown ? -height : height));
  bytes[26] = 1;
  bytes[28] = 24;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t storedRow = topDown ? y : height - 1 - y;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      uint8_t* out = &bytes[54 + storedRow * stride + x * 3];
      out[0] = p & 0xFF;
      out[1] = (p >> 8) & 0xFF;
      out[2] = (p >> 16) & 0xFF;
    }
  }
  return bytes;
}

void writeJpegFile(const std::string& fileName, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                   bool grayscale) {
  VLM_Surface surface(width, height);
  std::copy(pixels.begin(), pixels.end(), surface.pixels);
  if (writeSurfaceJpeg(fileName, surface, 100, grayscale) != 0) throw std::runtime_error("cannot write " + fileName);
}

void loadBmpInto(VLM_Surface& surface, const std::string& fileName) {
  if (surface.loadBmp(fileName) != 0) throw std::runtime_error("cannot read " + fileName);
}

FunctionArgs functionArgs(std::initializer_list<VLM_Fonction*> functions) {
  FunctionArgs args{};
  size_t i = 0;
  for (VLM_Fonction* f : functions) args[i++] = f;
  return args;
}

InputArgs inputArgs(std::initializer_list<VLM_Surface*> inputs) {
  InputArgs args{};
  size_t i = 0;
  for (VLM_Surface* s : inputs) args[i++] = s;
  return args;
}
