#pragma once
// Helpers shared by the tests: temporary folders, small image files made on
// the spot, running velmor-render as a subprocess, and a settable function.

#include <cstdint>
#include <string>
#include <vector>

#include "raster/VLM_Surface.h"
#include "raster/checksum.h"
#include "script/VLM_Box.h"
#include "script/VLM_Fonction.h"

// A fresh folder under /tmp, removed with its content at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::string path_;
};

std::vector<uint8_t> readBytes(const std::string& fileName);

// Runs in a folder for the scope of a test: scripts name their files
// relative to the current directory.
class InFolder {
 public:
  explicit InFolder(const std::string& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string previous_;
};

struct RunResult {
  int exitCode = -1;  // as a shell sees it (low 8 bits)
  std::string out;
  std::string err;
};

// Runs velmor-render with the arguments in the given folder, under the
// emulator VELMOR_TEST_RENDER_PREFIX names when it is set (scripts/test.sh).
// VELMOR_TEST_RENDER_PROGRAM, when set, names another build of it to run, as
// the web build's velmor-render.js with the prefix "node".
RunResult runRender(const std::vector<std::string>& args, const std::string& workDir);
// Runs any program of the build the same way.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir);

// A 24-bit BMP of the given pixels (0x00RRGGBB, top row first).
std::vector<uint8_t> makeBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                               bool topDown = false);
// A JPEG (libjpeg, quality 100) of the pixels; grayscale keeps the blue byte.
void writeJpegFile(const std::string& fileName, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                   bool grayscale = false);

// A few hundred bytes of progressive JPEG whose header claims width x height
// pixels: a small picture with its frame header rewritten and its data cut
// after the first scan's header. Decoding it would buffer the whole claimed
// picture before the first row comes out.
std::vector<uint8_t> progressiveJpegBomb(int32_t width, int32_t height, bool grayscale);

// A BMP header claiming width x height 24-bit pixels, with `dataBytes` bytes
// of pixel data after it.
std::vector<uint8_t> claimedBmp(int32_t width, int32_t height, size_t dataBytes);

// Surface read back from a BMP file written by the renderer.
void loadBmpInto(VLM_Surface& surface, const std::string& fileName);


// A function whose value the test sets.
class FixedFunction : public VLM_Fonction {
 public:
  explicit FixedFunction(float value = 0.0f) : value_(value) {}
  float value() const override { return value_; }
  void set(float value) { value_ = value; }

 private:
  float value_;
};

// Argument arrays for a direct process call: nullptr past the listed entries.
FunctionArgs functionArgs(std::initializer_list<VLM_Fonction*> functions);
InputArgs inputArgs(std::initializer_list<VLM_Surface*> inputs);
