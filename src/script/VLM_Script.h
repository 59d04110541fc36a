#pragma once
// The demo script: reads the file into memory, creates the declared boxes,
// functions and surfaces, and runs the wiring section once per frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/TextReader.h"
#include "script/VLM_Box.h"
#include "script/VLM_Fonction.h"
#include "raster/VLM_Surface.h"
#include "timing/HiResTimer.h"
#include "timing/MusicSource.h"

// Limits of the script text.
constexpr size_t kMaxScriptBytes = 100000;
constexpr size_t kMaxSearchWord = 999;
constexpr size_t kMaxName = 255;
constexpr size_t kMaxLine = 2559;

// One wiring line that runs a box, its names resolved as a frame resolves them.
struct WiredCall {
  VLM_Box* box = nullptr;
  VLM_Surface* out = nullptr;
  FunctionArgs functions{};
  InputArgs inputs{};
};

class VLM_Script {
 public:
  // `music` is borrowed and may be nullptr (the position then stays as it is).
  explicit VLM_Script(MusicSource* music = nullptr);
  virtual ~VLM_Script();
  VLM_Script(const VLM_Script&) = delete;
  VLM_Script& operator=(const VLM_Script&) = delete;

  // 0 loaded, 1 file cannot be opened, 2 invalid (a section header or end
  // marker missing, or more than 100000 bytes).
  int32_t load(const std::string& fileName);
  // The same from the file's bytes, already read (0 or 2).
  int32_t loadText(const std::string& raw);
  // Starts the music, then the demo clock.
  void start();
  // One frame at the demo clock's time.
  void frame(VLM_Surface& screen);
  // One frame at a given demo time (headless rendering).
  void frameAt(VLM_Surface& screen, float time);

  // Every line of the wiring that runs a box, in order, resolved as the next
  // frame resolves it (a line that would stop the frame stops here too).
  std::vector<WiredCall> wiredCalls(VLM_Surface& screen);
  // Every function's update at the time, in declaration order.
  void updateFunctions(float time);
  // The music source the frames read and the destructor stops; an author
  // mode that swaps scripts under one player detaches it from the old one.
  MusicSource* musicSource() const { return music_; }
  void setMusicSource(MusicSource* music) { music_ = music; }

  // Lookups by name, first match; nullptr when absent.
  VLM_Surface* findSurface(std::string_view name) const;
  VLM_Box* findBox(std::string_view name) const;
  VLM_Fonction* findFunction(std::string_view name) const;

  size_t boxCount() const { return boxes_.size(); }
  size_t functionCount() const { return functions_.size(); }
  size_t surfaceCount() const { return surfaces_.size(); }
  VLM_Surface* surfaceAt(size_t index) const { return surfaces_[index].get(); }

 private:
  enum class Kind { Box, Function, Surface };
  bool runDeclarationPass(std::string_view header, std::string_view endMarker, Kind kind);
  bool locateWiring();
  void runWiring(VLM_Surface& screen);
  void interpretLine(std::string_view line, VLM_Surface& screen);
  // False for a blank or comment line.
  bool resolveLine(std::string_view line, VLM_Surface& screen, WiredCall& call) const;

  HiResTimer clock;
  MusicSource* music_;
  std::string text_;
  TextReader reader_;
  std::vector<std::unique_ptr<VLM_Box>> boxes_;
  std::vector<std::unique_ptr<VLM_Fonction>> functions_;
  std::vector<std::unique_ptr<VLM_Surface>> surfaces_;
  std::vector<std::string> boxNames_;
  std::vector<std::string> functionNames_;
  std::vector<std::string> surfaceNames_;
  size_t wiringStart_ = 0;
  // Reused for every wiring line.
  WiredCall call_;
};
