/*
 * Gives the tests temporary folders, a way to run programs and collect what they print, and
 * pictures built in memory. runRender() settles which renderer to start and under what prefix,
 * then hands over to runProgram(), which goes through the shell and captures both output streams
 * in a TempDir of its own. The picture makers write well-formed files as well as headers that
 * claim a size their data does not back up. A static initialiser also applies the instruction
 * level cap to the test program itself.
 */
#include "support/test_support.h"

#include "simd/cpu_features.h"
#include "raster/jpeg_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters in
  // place.
  char pattern[] = "/tmp/velmor-test-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload taking an error code does not throw on a failed removal, which a destructor must
  // not let escape.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  // The temporary stream closes at the end of the statement, so the content is written out before
  // a program is started to read it.
  std::ofstream(file(name), std::ios::binary) << content;
}

void TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream stream(file(name), std::ios::binary);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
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
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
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

// The redirections belong to the program, not to cd. If cd fails, the program does not start, the
// capture files are missing, and both texts come back empty with the shell's exit code.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir) {
  TempDir capture;
  std::string command = "cd " + shellQuote(workDir) + " && " + shellQuote(program);
  for (const std::string& arg : args) command += " " + shellQuote(arg);
  command += " > " + shellQuote(capture.file("out")) + " 2> " + shellQuote(capture.file("err")) + " < /dev/null";
  const int status = std::system(command.c_str());
  RunResult result;
  // Death by a signal is reported the way shells do it, as 128 plus the signal number: signal 11
  // gives 139.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readText(capture.file("out"));
  result.err = readText(capture.file("err"));
  return result;
}

RunResult runRender(const std::vector<std::string>& args, const std::string& workDir) {
  // An emulator to run it under, as "qemu-x86_64 -cpu Nehalem".
  const char* other = std::getenv("VELMOR_TEST_RENDER_PROGRAM");
  // An empty variable counts as unset, here and for the prefix.
  const std::string program = other != nullptr && other[0] != '\0' ? other : VELMOR_RENDER_PATH;
  const char* prefix = std::getenv("VELMOR_TEST_RENDER_PREFIX");
  if (prefix == nullptr || prefix[0] == '\0') return runProgram(program, args, workDir);
  std::vector<std::string> prefixed = {program};
  prefixed.insert(prefixed.end(), args.begin(), args.end());
  std::istringstream words(prefix);
  std::vector<std::string> command;
  for (std::string word; words >> word;) command.push_back(word);
  // The first prefix word becomes the program and the others go before the renderer's path:
  // "qemu-x86_64 -cpu Nehalem" runs qemu-x86_64 with -cpu, Nehalem, the renderer, then args. Words
  // split at white space, so none can contain a space.
  prefixed.insert(prefixed.begin(), command.begin() + 1, command.end());
  return runProgram(command.front(), prefixed, workDir);
}

std::vector<uint8_t> makeBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels, bool topDown) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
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
  // A negative height is how BMP marks rows stored from the top down.
  put32(22, static_cast<uint32_t>(topDown ? -height : height));
  bytes[26] = 1;
  bytes[28] = 24;
  for (int32_t y = 0; y < height; ++y) {
    // pixels has the top row first, while a usual BMP stores the bottom one first: with height 3,
    // row 0 lands in stored row 2.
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
  // Copies as many values as pixels holds, so the list must not be longer than the surface.
  std::copy(pixels.begin(), pixels.end(), surface.pixels);
  if (writeSurfaceJpeg(fileName, surface, 100, grayscale) != 0) throw std::runtime_error("cannot write " + fileName);
}

// Encodes a real 16 by 16 grey picture, then overwrites the size in its frame header and cuts it
// off just inside the first scan, so that a few bytes claim a picture of width by height. The
// header fields are 16 bits wide; larger values lose their upper bits.
std::vector<uint8_t> progressiveJpegBomb(int32_t width, int32_t height, bool grayscale) {
  constexpr int32_t kSide = 16;
  jpeg_compress_struct encoder{};
  jpeg_error_mgr errors{};
  encoder.err = jpeg_std_error(&errors);
  jpeg_create_compress(&encoder);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&encoder, &buffer, &size);
  encoder.image_width = kSide;
  encoder.image_height = kSide;
  encoder.input_components = grayscale ? 1 : 3;
  encoder.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&encoder);
  // Has to follow jpeg_set_defaults, which would otherwise reset the scan script, and precede the
  // start of compression.
  jpeg_simple_progression(&encoder);
  jpeg_start_compress(&encoder, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(kSide) * encoder.input_components, 0x80);
  while (encoder.next_scanline < encoder.image_height) {
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&encoder, &rowPointer, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  // jpeg_mem_dest allocated this buffer, and destroying the encoder does not free it.
  std::free(buffer);

  // Segments after the start marker: FF, marker, 16-bit big-endian length.
  size_t at = 2;
  while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
    const uint8_t marker = bytes[at + 1];
    const size_t length = (static_cast<size_t>(bytes[at + 2]) << 8) | bytes[at + 3];
    if (marker == 0xC2) {  // progressive frame header: precision, height, width
      bytes[at + 5] = static_cast<uint8_t>(height >> 8);
      bytes[at + 6] = static_cast<uint8_t>(height);
      bytes[at + 7] = static_cast<uint8_t>(width >> 8);
      bytes[at + 8] = static_cast<uint8_t>(width);
    }
    if (marker == 0xDA) {  // first scan: keep its header and two bytes of data
      bytes.resize(at + 2 + length + 2);
      return bytes;
    }
    // The length counts its own two bytes but not the two of the marker.
    at += 2 + length;
  }
  throw std::runtime_error("no scan in the progressive picture");
}

// Keeps the 54 header bytes of a small valid picture, puts the claimed size in, and appends
// dataBytes of filler, however little that is for the claim. The file size field still holds the
// small picture's 66.
std::vector<uint8_t> claimedBmp(int32_t width, int32_t height, size_t dataBytes) {
  std::vector<uint8_t> bytes = makeBmp24(4, 1, {0, 0, 0, 0});
  bytes.resize(54);
  for (int i = 0; i < 4; ++i) {
    bytes[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
    bytes[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
  }
  bytes[10] = 54;
  bytes.resize(54 + dataBytes, 0x40);
  return bytes;
}

void loadBmpInto(VLM_Surface& surface, const std::string& fileName) {
  if (surface.loadBmp(fileName) != 0) throw std::runtime_error("cannot read " + fileName);
}

FunctionArgs functionArgs(std::initializer_list<VLM_Fonction*> functions) {
  // Slots beyond the given functions keep their zero value; the list must not be longer than the
  // array.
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

InFolder::InFolder(const std::string& folder) {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
  // The working directory belongs to the whole process, so relative paths everywhere change until
  // the destructor goes back. A failed change is recorded as a test failure but does not stop the
  // test.
  EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
}

InFolder::~InFolder() { (void)!chdir(previous_.c_str()); }
