/*
 * Turns a script text into live objects, then replays its wiring lines every frame. Loading
 * normalises the text, makes one pass per declaration section and finally records where the wiring
 * starts; a frame refreshes the music position, updates the functions, then parses and runs each
 * line afresh. One reader is shared by all of this, so every pass or walk sets its position first.
 * Words are views into the stored text, from which their offsets are computed, so that text must
 * stay unchanged while they are in use.
 */
#include "script/VLM_Script.h"

#include <cstdio>
#include <new>

#include "base/messages.h"
#include "script/keyword_tables.h"
#include "script/shared_state.h"

namespace {

constexpr std::string_view kWiringHeader = kWiringSection.header;
constexpr std::string_view kWiringEnd = kWiringSection.endMarker;

// Tests the prefix only; whether the type exists is settled later, in createObject.
bool isDeclarationKeyword(std::string_view word) { return word.substr(0, 4) == "VLM_"; }

// Where a view into `text` begins.
size_t offsetIn(std::string_view text, std::string_view part) { return static_cast<size_t>(part.data() - text.data()); }

// Text mode: a carriage return before a line feed is dropped.
std::string dropCarriageReturns(const std::string& raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // Only the pair is shortened: a lone carriage return stays, and "\r\r\n" becomes "\r\n".
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

// The two vectors run in parallel, so the index of a name is the index of its object. With
// duplicate names the first declared wins. The key is cut to the length at which declared names
// were read, so an overlong name still matches. An empty name finds nothing, which is what ends
// the list loops of parseLine at the end of a line.
template <class T>
T* findByName(const std::vector<std::string>& names, const std::vector<std::unique_ptr<T>>& objects,
              std::string_view name) {
  if (name.empty()) return nullptr;
  const std::string_view key = name.substr(0, kMaxName);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) return objects[i].get();
  }
  return nullptr;
}

}  // namespace

VLM_Script::VLM_Script(MusicSource* music) : music_(music) {}

// Clearing by hand fixes the order: functions, surfaces, then boxes. Left to the members' own
// destruction, surfaces would go before functions.
VLM_Script::~VLM_Script() {
  if (music_ != nullptr) music_->stopMusic();
  functions_.clear();
  functionNames_.clear();
  surfaces_.clear();
  surfaceNames_.clear();
  boxes_.clear();
  boxNames_.clear();
}

LoadResult VLM_Script::load(const std::string& fileName) {
  FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) return kScriptNotFound;
  std::string raw;
  char chunk[4096];
  size_t got = 0;
  // Reading stops soon after the limit is passed: at most one chunk too many is kept, enough for
  // loadText to see that the file is too large.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && raw.size() <= kMaxScriptBytes) {
    raw.append(chunk, got);
  }
  std::fclose(file);
  return loadText(raw);
}

LoadResult VLM_Script::loadText(const std::string& raw) {
  // The limit applies to the raw bytes, before carriage returns are dropped.
  if (raw.size() > kMaxScriptBytes) {
    if (observer_ != nullptr) observer_->scriptTooLarge();
    return kScriptInvalid;
  }
  text_ = dropCarriageReturns(raw);
  reader_ = TextReader(text_);

  // The engine stops at the first missing section; a checker reads on.
  // Memory that runs out while the objects are built ends in the engine's
  // own fatal message, not in an uncaught exception.
  bool valid = true;
  try {
    valid = runDeclarationPass(kBoxSection, Kind::Box);
    if (!valid && observer_ == nullptr) return kScriptInvalid;
    // The pass stands left of &&, so with an observer it runs even after an earlier section
    // failed, while the failure is still remembered.
    valid = runDeclarationPass(kFunctionSection, Kind::Function) && valid;
    if (!valid && observer_ == nullptr) return kScriptInvalid;
    valid = runDeclarationPass(kSurfaceSection, Kind::Surface) && valid;
    if (!valid && observer_ == nullptr) return kScriptInvalid;
  } catch (const std::bad_alloc&) {
    fatalError(kOutOfMemoryMessage);
  }
  valid = locateWiring() && valid;
  return valid ? kScriptLoaded : kScriptInvalid;
}

// Finds the header word, checks that the end marker follows, then creates
// every declaration in between. False when the header or marker is missing.
bool VLM_Script::runDeclarationPass(const ScriptSection& section, Kind kind) {
  const std::string_view header = section.header;
  const std::string_view endMarker = section.endMarker;
  // Each pass searches from the top, so the sections may stand in any order in the text; creation
  // order is still boxes, functions, surfaces.
  reader_.setPosition(0);
  std::string_view word;
  do {
    word = reader_.readWord(kMaxSearchWord);
    if (word.empty()) {
      if (observer_ != nullptr) observer_->sectionMissing(header);
      return false;
    }
  } while (word != header);
  const size_t sectionStart = reader_.position();
  do {
    word = reader_.readWord(kMaxSearchWord);
    if (word.empty()) {
      // The reader stood just behind the header word, so subtracting its length gives the place
      // where it begins.
      if (observer_ != nullptr) observer_->endMarkerMissing(header, sectionStart - header.size(), endMarker);
      return false;
    }
  } while (word != endMarker);

  // The object tables grow with what is created, so an end marker hidden in
  // a parameter text cannot make creation outrun them.
  reader_.setPosition(sectionStart);
  word = reader_.readWord(kMaxSearchWord);
  // The search above saw the marker as a plain word, but here the rest of a declaration line is
  // taken as parameters. A marker that occurs only inside such a text is swallowed, and the loop
  // then ends on the empty word at the end of the text.
  while (!word.empty() && word != endMarker) {
    if (isDeclarationKeyword(word)) {
      const std::string keyword(word);
      const size_t keywordAt = offsetIn(text_, word);
      const std::string_view nameWord = reader_.readWord(kMaxName);
      const std::string name(nameWord);
      const std::string_view paramsText = reader_.readRestOfLine(kMaxLine);
      const std::string params(paramsText);
      if (observer_ == nullptr) {
        createObject(kind, keyword, name, params);
      } else {
        observer_->declaration(kind, keyword, keywordAt, nameWord, offsetIn(text_, nameWord), paramsText,
                               offsetIn(text_, paramsText));
        // Only thrown while a check listener is installed.
        try {
          createObject(kind, keyword, name, params);
        } catch (const EngineStop& stop) {
          // The whole declaration line has already been read, so the loop simply goes on with the
          // next word.
          observer_->declarationStopped(stop);
        }
      }
    } else if (observer_ != nullptr) {
      observer_->skippedWord(word, offsetIn(text_, word));
    }
    word = reader_.readWord(kMaxSearchWord);
  }
  return true;
}

void VLM_Script::createObject(Kind kind, const std::string& keyword, const std::string& name,
                              const std::string& params) {
  // Object and name are pushed together in each case, because findByName pairs them by index. The
  // unknown-type checks come before the push and count on fatalError not returning; otherwise a
  // null object would be stored and used.
  switch (kind) {
    case Kind::Box: {
      std::unique_ptr<VLM_Box> box = createBoxByKeyword(keyword);
      if (!box) fatalError(formatMessage(kUnknownBoxTypeFormat, keyword.c_str()));
      // Stored before init, so that a checker that notes a failing init
      // still finds the box by its name.
      boxes_.push_back(std::move(box));
      boxNames_.push_back(name);
      boxes_.back()->init(params);
      break;
    }
    case Kind::Function: {
      std::unique_ptr<VLM_Fonction> function = createFunctionByKeyword(keyword);
      if (!function) fatalError(formatMessage(kUnknownFunctionTypeFormat, keyword.c_str()));
      functions_.push_back(std::move(function));
      functionNames_.push_back(name);
      functions_.back()->init(params);
      break;
    }
    case Kind::Surface: {
      // The keyword is not consulted here: in the surface section any word starting with "VLM_"
      // declares a surface.
      surfaces_.push_back(std::make_unique<VLM_Surface>());
      surfaceNames_.push_back(name);
      surfaces_.back()->create(params);
      break;
    }
  }
}

bool VLM_Script::locateWiring() {
  wiringLocated_ = false;
  reader_.setPosition(0);
  std::string_view word;
  do {
    word = reader_.readWord(kMaxSearchWord);
    if (word.empty()) {
      if (observer_ != nullptr) observer_->sectionMissing(kWiringHeader);
      return false;
    }
  } while (word != kWiringHeader);
  wiringStart_ = reader_.position();
  while (!reader_.atEnd()) {
    // The marker is compared with a whole line, not a word, so a wiring line that merely contains
    // it does not end the section. walkWiring reads with the same limit and therefore meets the
    // same marker.
    if (reader_.readRestOfLine(kMaxLine) == kWiringEnd) {
      wiringLocated_ = true;
      return true;
    }
  }
  if (observer_ != nullptr) observer_->endMarkerMissing(kWiringHeader, wiringStart_ - kWiringHeader.size(), kWiringEnd);
  return false;
}

void VLM_Script::start() {
  if (music_ != nullptr) music_->startMusic();
  clock.start();
}

void VLM_Script::frame(VLM_Surface& screen) {
  // The clock is read twice, as it always was: the position at the first
  // read, the functions at the second.
  if (music_ != nullptr) refreshMusicPosition(*music_, clock.elapsed());
  // Passing nullptr keeps beginFrame from refreshing the music position a second time.
  beginFrame(static_cast<float>(clock.elapsed()), nullptr);
  runWiring(screen);
}

void VLM_Script::frameAt(VLM_Surface& screen, float time) {
  beginFrame(time, music_);
  runWiring(screen);
}

void VLM_Script::beginFrame(float time, MusicSource* music) {
  // Comes before the updates, so that an update reading the position gets this frame's.
  if (music != nullptr) refreshMusicPosition(*music, time);
  for (auto& function : functions_) function->update(time);
}

// Visits each line before testing for the end of the text, so a last line without a marker is
// still handed over. The visitor must not move reader_, since the next line is read from where it
// stands.
template <class Visit>
void VLM_Script::walkWiring(Visit&& visit) {
  reader_.setPosition(wiringStart_);
  std::string_view line = reader_.readRestOfLine(kMaxLine);
  while (line != kWiringEnd) {
    visit(line);
    if (reader_.atEnd()) return;  // checked at load; never run past the text
    line = reader_.readRestOfLine(kMaxLine);
  }
}

void VLM_Script::runWiring(VLM_Surface& screen) {
  walkWiring([&](std::string_view line) { interpretLine(line, screen); });
}

void VLM_Script::interpretLine(std::string_view line, VLM_Surface& screen) {
  if (!resolveLine(line, screen, call_)) return;
  // Runs at once, before the next line is parsed, so later lines see what earlier ones drew in the
  // same frame.
  call_.box->process(*call_.out, call_.functions, call_.inputs);
}

bool VLM_Script::resolveLine(std::string_view line, VLM_Surface& screen, WiredCall& call) {
  WiringLine& parsed = parsed_;
  parseLine(line, screen, parsed, call);
  if (parsed.skipped) return false;
  // The box is checked first because parseLine stops at an unknown box and leaves the output null
  // too; the other order would blame the output.
  if (parsed.boxObject == nullptr) {
    fatalError(formatMessage(kUndefinedBoxFormat, std::string(parsed.box.text).c_str()));
  }
  if (parsed.outSurface == nullptr) {
    fatalError(formatMessage(kUndefinedOutputFormat, std::string(parsed.out.text).c_str()));
  }
  return true;
}

void VLM_Script::parseLine(std::string_view line, VLM_Surface& screen, WiringLine& parsed, WiredCall& call) const {
  LineWords words(line);
  auto next = [&]() {
    const std::string_view text = words.next(kMaxName);
    return WiringLine::Word{text, offsetIn(line, text)};
  };
  parsed.box = next();
  // A semicolon marks a comment only at the start of the first word; further on it is part of an
  // ordinary word.
  parsed.skipped = parsed.box.text.empty() || parsed.box.text.front() == ';';
  // Both structures are reused from line to line, so everything an early return could leave stale
  // is reset here. The word arrays are not cleared: their entries count only below inputCount and
  // functionCount.
  parsed.boxObject = nullptr;
  parsed.inputCount = 0;
  parsed.functionCount = 0;
  parsed.out = {};
  parsed.stop = {};
  parsed.outSurface = nullptr;
  call.box = nullptr;
  call.out = nullptr;
  if (parsed.skipped) return;
  parsed.boxObject = findBox(parsed.box.text);
  call.box = parsed.boxObject;
  if (parsed.boxObject == nullptr) return;
  parsed.out = next();
  parsed.outSurface = parsed.out.text == kScreenWord ? &screen : findSurface(parsed.out.text);
  call.out = parsed.outSurface;
  if (parsed.outSurface == nullptr) return;

  // Slots the line does not name must be null, since that is how the contract checks recognise a
  // missing argument.
  call.functions.fill(nullptr);
  call.inputs.fill(nullptr);
  int& inputCount = parsed.inputCount;
  int& functionCount = parsed.functionCount;
  WiringLine::Word word = next();
  // "OUT" means the screen only as the first input; later it is looked up like any surface name.
  // With surface a and function f, "box OUT OUT a f" draws on the screen, with the screen as input
  // 0, a as input 1 and f as function 0.
  if (word.text == kScreenWord) {
    parsed.inputs[0] = word;
    call.inputs[inputCount++] = &screen;
    word = next();
  }
  // Names past the tenth are read and ignored.
  while (VLM_Surface* input = findSurface(word.text)) {
    if (inputCount < kMaxWiringArguments) {
      parsed.inputs[inputCount] = word;
      call.inputs[inputCount] = input;
    }
    // Counts dropped names as well: twelve inputs give 12 with ten slots filled, so code indexing
    // the arrays must also stop at kMaxWiringArguments.
    ++inputCount;
    word = next();
  }
  // Begins with the word that ended the inputs. A name shared by a surface and a function is
  // therefore taken as an input, and a surface name after the first function ends the list unless
  // a function bears it too.
  while (VLM_Fonction* function = findFunction(word.text)) {
    if (functionCount < kMaxWiringArguments) {
      parsed.functions[functionCount] = word;
      call.functions[functionCount] = function;
    }
    ++functionCount;
    word = next();
  }
  parsed.stop = word;
}

void VLM_Script::readWiring(VLM_Surface& screen, const std::function<void(size_t lineAt, const WiringLine&)>& visit) {
  if (!wiringLocated_) return;
  // Local copies leave parsed_ and call_ untouched. The same object is passed for every line, so a
  // visitor must copy what it wants to keep.
  WiringLine parsed;
  WiredCall call;
  walkWiring([&](std::string_view line) {
    parseLine(line, screen, parsed, call);
    visit(offsetIn(text_, line), parsed);
  });
}

std::vector<WiredCall> VLM_Script::wiredCalls(VLM_Surface& screen) {
  std::vector<WiredCall> calls;
  if (!wiringLocated_) return calls;
  walkWiring([&](std::string_view line) {
    // Holds pointers to objects the script owns, so the returned calls must not outlive it.
    WiredCall call;
    if (resolveLine(line, screen, call)) calls.push_back(call);
  });
  return calls;
}

VLM_Surface* VLM_Script::findSurface(std::string_view name) const {
  return findByName(surfaceNames_, surfaces_, name);
}

VLM_Box* VLM_Script::findBox(std::string_view name) const { return findByName(boxNames_, boxes_, name); }

VLM_Fonction* VLM_Script::findFunction(std::string_view name) const {
  return findByName(functionNames_, functions_, name);
}
