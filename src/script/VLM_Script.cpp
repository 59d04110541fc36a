#include "script/VLM_Script.h"

#include <cstdio>
#include <new>

#include "platform/messages.h"
#include "script/keyword_tables.h"

namespace {

constexpr std::string_view kBoxHeader = "[VLM_FX_Generator]";
constexpr std::string_view kBoxEnd = "[/VLM_FX_Generator]";
constexpr std::string_view kFunctionHeader = "[VLM_Fonction]";
constexpr std::string_view kFunctionEnd = "[/VLM_Fonction]";
constexpr std::string_view kSurfaceHeader = "[VLM_Surface]";
constexpr std::string_view kSurfaceEnd = "[/VLM_Surface]";
constexpr std::string_view kWiringHeader = "[CABLAGE]";
constexpr std::string_view kWiringEnd = "[/CABLAGE]";
constexpr std::string_view kScreenWord = "OUT";

bool isDeclarationKeyword(std::string_view word) { return word.substr(0, 4) == "VLM_"; }

// Text mode: a carriage return before a line feed is dropped.
std::string dropCarriageReturns(const std::string& raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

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

VLM_Script::~VLM_Script() {
  if (music_ != nullptr) music_->stopMusic();
  functions_.clear();
  functionNames_.clear();
  surfaces_.clear();
  surfaceNames_.clear();
  boxes_.clear();
  boxNames_.clear();
}

int32_t VLM_Script::load(const std::string& fileName) {
  FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) return 1;
  std::string raw;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && raw.size() <= kMaxScriptBytes) {
    raw.append(chunk, got);
  }
  std::fclose(file);
  if (raw.size() > kMaxScriptBytes) return 2;
  text_ = dropCarriageReturns(raw);
  reader_ = TextReader(text_);

  // Memory that runs out while the objects are built ends in the engine's
  // own fatal message, not in an uncaught exception.
  try {
    if (!runDeclarationPass(kBoxHeader, kBoxEnd, Kind::Box)) return 2;
    if (!runDeclarationPass(kFunctionHeader, kFunctionEnd, Kind::Function)) return 2;
    if (!runDeclarationPass(kSurfaceHeader, kSurfaceEnd, Kind::Surface)) return 2;
  } catch (const std::bad_alloc&) {
    fatalError(kOutOfMemoryMessage);
  }
  if (!locateWiring()) return 2;
  return 0;
}

// Finds the header word, checks that the end marker follows, then creates
// every declaration in between. False when the header or marker is missing.
bool VLM_Script::runDeclarationPass(std::string_view header, std::string_view endMarker, Kind kind) {
  reader_.setPosition(0);
  std::string_view word;
  do {
    word = reader_.readWord(kMaxSearchWord);
    if (word.empty()) return false;
  } while (word != header);
  const size_t sectionStart = reader_.position();
  do {
    word = reader_.readWord(kMaxSearchWord);
    if (word.empty()) return false;
  } while (word != endMarker);

  // The object tables grow with what is created, so an end marker hidden in
  // a parameter text cannot make creation outrun them.
  reader_.setPosition(sectionStart);
  word = reader_.readWord(kMaxSearchWord);
  while (!word.empty() && word != endMarker) {
    if (isDeclarationKeyword(word)) {
      const std::string keyword(word);
      const std::string name(reader_.readWord(kMaxName));
      const std::string params(reader_.readRestOfLine(kMaxLine));
      switch (kind) {
        case Kind::Box: {
          std::unique_ptr<VLM_Box> box = createBoxByKeyword(keyword);
          if (!box) fatalError(formatMessage("[VLM_FX_Generator] : Type de FXBOX inconnu!! : %s", keyword.c_str()));
          box->init(params);
          boxes_.push_back(std::move(box));
          boxNames_.push_back(name);
          break;
        }
        case Kind::Function: {
          std::unique_ptr<VLM_Fonction> function = createFunctionByKeyword(keyword);
          if (!function) {
            fatalError(formatMessage("[VLM_Fonction] : Type de fonction inconnue!! : %s", keyword.c_str()));
          }
          function->init(params);
          functions_.push_back(std::move(function));
          functionNames_.push_back(name);
          break;
        }
        case Kind::Surface: {
          auto surface = std::make_unique<VLM_Surface>();
          surface->create(params);
          surfaces_.push_back(std::move(surface));
          surfaceNames_.push_back(name);
          break;
        }
      }
    }
    word = reader_.readWord(kMaxSearchWord);
  }
  return true;
}

bool VLM_Script::locateWiring() {
  reader_.setPosition(0);
  std::string_view word;
  do {
    word = reader_.readWord(kMaxSearchWord);
    if (word.empty()) return false;
  } while (word != kWiringHeader);
  wiringStart_ = reader_.position();
  while (!reader_.atEnd()) {
    if (reader_.readRestOfLine(kMaxLine) == kWiringEnd) return true;
  }
  return false;
}

void VLM_Script::start() {
  if (music_ != nullptr) music_->startMusic();
  clock.start();
}

void VLM_Script::frame(VLM_Surface& screen) {
  if (music_ != nullptr) music_->refreshMusicPosition(clock.elapsed());
  const float time = static_cast<float>(clock.elapsed());
  for (auto& function : functions_) function->update(time);
  runWiring(screen);
}

void VLM_Script::frameAt(VLM_Surface& screen, float time) {
  if (music_ != nullptr) music_->refreshMusicPosition(time);
  for (auto& function : functions_) function->update(time);
  runWiring(screen);
}

void VLM_Script::runWiring(VLM_Surface& screen) {
  reader_.setPosition(wiringStart_);
  std::string_view line = reader_.readRestOfLine(kMaxLine);
  while (line != kWiringEnd) {
    interpretLine(line, screen);
    if (reader_.atEnd()) return;  // checked at load; never run past the text
    line = reader_.readRestOfLine(kMaxLine);
  }
}

void VLM_Script::interpretLine(std::string_view line, VLM_Surface& screen) {
  LineWords words(line);
  const std::string_view boxWord = words.next(kMaxName);
  if (boxWord.empty() || boxWord.front() == ';') return;
  VLM_Box* box = findBox(boxWord);
  if (box == nullptr) {
    fatalError(formatMessage("variable de type FXBOX non définie : %s", std::string(boxWord).c_str()));
  }
  const std::string_view outWord = words.next(kMaxName);
  VLM_Surface* out = outWord == kScreenWord ? &screen : findSurface(outWord);
  if (out == nullptr) {
    fatalError(formatMessage("[CABLAGE] : Surface de sortie non définie : %s", std::string(outWord).c_str()));
  }

  functionArgs_.fill(nullptr);
  inputArgs_.fill(nullptr);
  int inputCount = 0;
  int functionCount = 0;
  std::string_view word = words.next(kMaxName);
  if (word == kScreenWord) {
    inputArgs_[inputCount++] = &screen;
    word = words.next(kMaxName);
  }
  // Names past the tenth are read and ignored.
  while (VLM_Surface* input = findSurface(word)) {
    if (inputCount < kMaxWiringArguments) inputArgs_[inputCount++] = input;
    word = words.next(kMaxName);
  }
  while (VLM_Fonction* function = findFunction(word)) {
    if (functionCount < kMaxWiringArguments) functionArgs_[functionCount++] = function;
    word = words.next(kMaxName);
  }
  box->process(*out, functionArgs_, inputArgs_);
}

VLM_Surface* VLM_Script::findSurface(std::string_view name) const {
  return findByName(surfaceNames_, surfaces_, name);
}

VLM_Box* VLM_Script::findBox(std::string_view name) const { return findByName(boxNames_, boxes_, name); }

VLM_Fonction* VLM_Script::findFunction(std::string_view name) const {
  return findByName(functionNames_, functions_, name);
}
