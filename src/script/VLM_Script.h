#pragma once
// The demo script: reads the file into memory, creates the declared boxes,
// functions and surfaces, and runs the wiring section once per frame.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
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

enum class DeclarationKind { Box, Function, Surface };

// A section of the script: its header word and its end marker (for the
// wiring, a line of its own).
struct ScriptSection {
  std::string_view header;
  std::string_view endMarker;
};
constexpr ScriptSection kBoxSection{"[VLM_FX_Generator]", "[/VLM_FX_Generator]"};
constexpr ScriptSection kFunctionSection{"[VLM_Fonction]", "[/VLM_Fonction]"};
constexpr ScriptSection kSurfaceSection{"[VLM_Surface]", "[/VLM_Surface]"};
constexpr ScriptSection kWiringSection{"[CABLAGE]", "[/CABLAGE]"};
constexpr std::array<ScriptSection, 4> kScriptSections{kBoxSection, kFunctionSection, kSurfaceSection,
                                                       kWiringSection};
// "OUT", the screen surface on a wiring line.
constexpr std::string_view kScreenWord = "OUT";

// What loading made of a script file; the numbers are the engine's own.
// A front end turns the failures into "Script non trouvé!!" and "Script non
// valide!!" (demo/demo_opener.h).
enum LoadResult : int32_t {
  kScriptLoaded = 0,
  kScriptNotFound = 1,  // the file cannot be opened
  kScriptInvalid = 2,   // a section header or end marker missing, or more than 100000 bytes
};

// What one wiring line names. Offsets are within the line.
struct WiringLine {
  struct Word {
    std::string_view text;
    size_t at = 0;
  };
  bool skipped = false;  // blank, or a comment
  Word box, out;
  VLM_Box* boxObject = nullptr;
  VLM_Surface* outSurface = nullptr;
  int inputCount = 0;  // at most 10 kept; names past the tenth are counted
  int functionCount = 0;
  std::array<Word, kMaxWiringArguments> inputs{}, functions{};
  Word stop;  // the word that ended both lists; empty at the line's end
};

// What loading sees, for a checker. Places are offsets into text(), in
// which a carriage return before a line feed is already dropped.
class ScriptObserver {
 public:
  virtual ~ScriptObserver() = default;
  virtual void scriptTooLarge() = 0;
  virtual void sectionMissing(std::string_view header) = 0;
  virtual void endMarkerMissing(std::string_view header, size_t headerAt, std::string_view endMarker) = 0;
  // Before the object is created and handed its parameter text.
  virtual void declaration(DeclarationKind kind, std::string_view keyword, size_t keywordAt, std::string_view name,
                           size_t nameAt, std::string_view params, size_t paramsAt) = 0;
  // The engine would have ended in that declaration.
  virtual void declarationStopped(const EngineStop& stop) = 0;
  // A word between declarations, which loading skips.
  virtual void skippedWord(std::string_view word, size_t at) = 0;
};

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

  LoadResult load(const std::string& fileName);
  // The same from the file's bytes, already read (never kScriptNotFound).
  LoadResult loadText(const std::string& raw);
  // Loading with an observer reads on past a missing section and past what
  // would end the engine (see setCheckListener), so that a checker sees all.
  void setObserver(ScriptObserver* observer) { observer_ = observer; }
  // Every wiring line, parsed as each frame parses it, without running a box;
  // nothing when the wiring section was not found.
  // `lineAt` is the offset of the line in text().
  void readWiring(VLM_Surface& screen, const std::function<void(size_t lineAt, const WiringLine&)>& visit);
  const std::string& text() const { return text_; }

  // Starts the music, then the demo clock.
  void start();
  // One frame at the demo clock's time.
  void frame(VLM_Surface& screen);
  // One frame at a given demo time (headless rendering).
  void frameAt(VLM_Surface& screen, float time);

  // Every line of the wiring that runs a box, in order, resolved as the next
  // frame resolves it (a line that would stop the frame stops here too).
  std::vector<WiredCall> wiredCalls(VLM_Surface& screen);
  // The start of every frame: the music position from `music` (none: the
  // position stays), then every function's update at `time`, in
  // declaration order. frameAt begins with it; seeking replays frames with it.
  void beginFrame(float time, MusicSource* music);

  // Lookups by name, first match; nullptr when absent.
  VLM_Surface* findSurface(std::string_view name) const;
  VLM_Box* findBox(std::string_view name) const;
  VLM_Fonction* findFunction(std::string_view name) const;

  size_t boxCount() const { return boxes_.size(); }
  size_t functionCount() const { return functions_.size(); }
  size_t surfaceCount() const { return surfaces_.size(); }
  VLM_Surface* surfaceAt(size_t index) const { return surfaces_[index].get(); }

 private:
  using Kind = DeclarationKind;
  bool runDeclarationPass(const ScriptSection& section, Kind kind);
  bool locateWiring();
  void runWiring(VLM_Surface& screen);
  // Hands every line of the wiring section to `visit`, in order, up to the
  // "[/CABLAGE]" line or the end of the text.
  template <class Visit>
  void walkWiring(Visit&& visit);
  void interpretLine(std::string_view line, VLM_Surface& screen);
  // Fills `parsed` and the call's arguments. A line whose box is unknown
  // stops after the box word, one whose output is unknown after the output.
  void parseLine(std::string_view line, VLM_Surface& screen, WiringLine& parsed, WiredCall& call) const;
  void createObject(Kind kind, const std::string& keyword, const std::string& name, const std::string& params);
  // False for a blank or comment line; the engine's fatal message for an
  // unknown box or output.
  bool resolveLine(std::string_view line, VLM_Surface& screen, WiredCall& call);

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
  bool wiringLocated_ = false;
  ScriptObserver* observer_ = nullptr;
  // Reused for every wiring line.
  WiringLine parsed_;
  WiredCall call_;
};
