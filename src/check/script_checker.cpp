#include "check/script_checker.h"

#include <algorithm>
#include <cctype>

#include "demo/demo_opener.h"
#include "script/keyword_tables.h"
#include "script/TextReader.h"

namespace {


std::string badScript() { return engineStopsWith(loadFailureMessage(kScriptInvalid)); }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits (insert, delete, change, swap two neighbours) from a to b, ignoring case.
size_t distance(std::string_view a, std::string_view b) {
  const size_t width = b.size() + 1;
  std::vector<size_t> d((a.size() + 1) * width);
  for (size_t i = 0; i <= a.size(); ++i) d[i * width] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1, d[(i - 1) * width + j - 1] + change});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        best = std::min(best, d[(i - 2) * width + j - 2] + 1);
      }
      d[i * width + j] = best;
    }
  }
  return d[a.size() * width + b.size()];
}

bool isSectionWord(std::string_view word) {
  for (const ScriptSection& section : kScriptSections) {
    if (word == section.header || word == section.endMarker) return true;
  }
  return false;
}

bool isNear(std::string_view word, std::string_view name) {
  const size_t allowed = name.size() <= 4 ? 1 : name.size() <= 10 ? 2 : 3;
  return distance(word, name) <= allowed;
}

std::string didYouMean(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string best = nearestName(word, candidates);
  return best.empty() ? "" : "; did you mean `" + best + "`?";
}

bool looksLikeComment(std::string_view word) {
  return !word.empty() && (word.front() == '#' || word.substr(0, 2) == "//");
}

const char* kindName(DeclarationKind kind) {
  switch (kind) {
    case DeclarationKind::Box:
      return "box";
    case DeclarationKind::Function:
      return "function";
    case DeclarationKind::Surface:
      return "surface";
  }
  return "";
}

std::string sizeText(const VLM_Surface& surface) {
  return std::to_string(surface.width) + " x " + std::to_string(surface.height);
}

std::string ruleText(const SurfaceRule& rule) {
  if (rule.width > 0) return "exactly " + std::to_string(rule.width) + " x " + std::to_string(rule.height);
  if (rule.minWidth > 0) return "at least " + std::to_string(rule.minWidth) + " x " + std::to_string(rule.minHeight);
  if (rule.minPixels > 0) return "at least " + std::to_string(rule.minPixels) + " pixels";
  return "pixels";
}

std::string quoted(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) text += (i > 0 ? ", `" : "`") + words[i] + "`";
  return text;
}

}  // namespace

std::string nearestName(std::string_view word, const std::vector<std::string>& candidates) {
  std::string best;
  size_t bestDistance = SIZE_MAX;
  for (const std::string& candidate : candidates) {
    if (candidate == word || !isNear(word, candidate)) continue;
    const size_t d = distance(word, candidate);
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

ScriptChecker::ScriptChecker(std::string shownAs, std::vector<Finding>& findings)
    : shownAs_(std::move(shownAs)), findings_(findings) {
  script_.setObserver(this);
}

void ScriptChecker::add(size_t at, Severity severity, const std::string& text) {
  const TextPlace place = placeOf(script_.text(), at);
  findings_.push_back({shownAs_, place.line, place.column, severity, text});
}

std::string ScriptChecker::takeExplanation(const std::string& fallback) {
  std::string why = why_.empty() ? fallback : why_;
  why_.clear();
  return why;
}

std::vector<std::string> ScriptChecker::namesOf(const Table& table) const {
  std::vector<std::string> names;
  for (const auto& [name, declared] : table) names.push_back(name);
  return names;
}

size_t ScriptChecker::findNearWord(std::string_view wanted, size_t from) const {
  TextReader reader(script_.text());
  reader.setPosition(from);
  for (std::string_view word = reader.readWord(kMaxSearchWord); !word.empty(); word = reader.readWord(kMaxSearchWord)) {
    if (!isSectionWord(word) && word.front() == '[' && isNear(word, wanted)) return static_cast<size_t>(word.data() - script_.text().data());
  }
  return std::string::npos;
}

void ScriptChecker::run(const std::string& fileName) {
  const LoadResult loaded = script_.load(fileName);
  if (loaded == kScriptNotFound) {
    findings_.push_back({shownAs_, 0, 0, Severity::Error,
                         "the script cannot be opened " + engineStopsWith(loadFailureMessage(loaded))});
    return;
  }
  if (script_.text().empty() && loaded != kScriptLoaded) return;

  VLM_Surface screen(kScreenWidth, kScreenHeight);
  script_.readWiring(screen, [&](size_t lineAt, const WiringLine& line) { checkWiringLine(lineAt, line, screen); });
  if (wiringBroken_) return;
  if (brokenSections_.count(DeclarationKind::Box) == 0) warnUnused(boxes_, "box", "no wiring line runs it");
  if (brokenSections_.count(DeclarationKind::Function) == 0) warnUnused(functions_, "function", "no wiring line names it");
  if (brokenSections_.count(DeclarationKind::Surface) == 0) warnUnused(surfaces_, "surface", "no wiring line names it");
  std::stable_sort(findings_.begin(), findings_.end(), [this](const Finding& a, const Finding& b) {
    if (a.file != shownAs_ || b.file != shownAs_) return false;
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
}

void ScriptChecker::warnUnused(const Table& table, const char* what, const char* hint) {
  for (const auto& [name, declared] : table) {
    if (!declared.used && !declared.failed) add(declared.at, Severity::Warning, std::string(what) + " `" + name + "` is never used: " + hint);
  }
}

void ScriptChecker::scriptTooLarge() {
  findings_.push_back({shownAs_, 0, 0, Severity::Error,
                       "the script is larger than 100000 bytes " + badScript()});
}

void ScriptChecker::markBroken(std::string_view header) {
  if (header == kWiringSection.header) wiringBroken_ = true;
  if (header == kBoxSection.header) brokenSections_.insert(DeclarationKind::Box);
  if (header == kFunctionSection.header) brokenSections_.insert(DeclarationKind::Function);
  if (header == kSurfaceSection.header) brokenSections_.insert(DeclarationKind::Surface);
}

void ScriptChecker::sectionMissing(std::string_view header) {
  markBroken(header);
  const size_t near = findNearWord(header, 0);
  if (near != std::string::npos) {
    TextReader reader(script_.text());
    reader.setPosition(near);
    add(near, Severity::Error,
        "misspelt section header `" + std::string(reader.readWord(kMaxSearchWord)) + "`: the section is `" +
            std::string(header) + "` " + badScript());
    return;
  }
  add(0, Severity::Error, "no `" + std::string(header) + "` section " + badScript());
}

void ScriptChecker::endMarkerMissing(std::string_view header, size_t headerAt, std::string_view endMarker) {
  markBroken(header);
  const std::string opened = "the section `" + std::string(header) + "` that begins on line " +
                             std::to_string(placeOf(script_.text(), headerAt).line);
  // The wiring's end must be a line of its own.
  const size_t exact = script_.text().find(endMarker, headerAt);
  if (exact != std::string::npos) {
    add(exact, Severity::Error,
        "`" + std::string(endMarker) + "` must stand alone on its line, with nothing before or after it, to end " +
            opened + " " + badScript());
    return;
  }
  const size_t near = findNearWord(endMarker, headerAt + header.size());
  if (near != std::string::npos) {
    TextReader reader(script_.text());
    reader.setPosition(near);
    add(near, Severity::Error,
        "misspelt end marker `" + std::string(reader.readWord(kMaxSearchWord)) + "`: " + opened + " ends with `" +
            std::string(endMarker) + "` " + badScript());
    return;
  }
  add(headerAt, Severity::Error,
      opened + " has no end marker `" + std::string(endMarker) + "` " + badScript());
}

void ScriptChecker::declaration(DeclarationKind kind, std::string_view keyword, size_t keywordAt, std::string_view name,
                                size_t nameAt, std::string_view params, size_t paramsAt) {
  kind_ = kind;
  currentKeyword_ = std::string(keyword);
  currentParams_ = std::string(params);
  why_.clear();
  // Findings about the parameters point at their first word.
  size_t first = 0;
  while (first < params.size() && TextReader::isWhite(params[first])) ++first;
  currentAt_ = first < params.size() ? paramsAt + first : nameAt;
  current_ = nullptr;

  Table& table = kind == DeclarationKind::Box ? boxes_ : kind == DeclarationKind::Function ? functions_ : surfaces_;
  if (name.empty()) {
    add(keywordAt, Severity::Error, "`" + currentKeyword_ + "` has no name");
    return;
  }
  if (isSectionWord(name)) {
    add(keywordAt, Severity::Error,
        "`" + currentKeyword_ + "` has no name: the loader takes the next word, `" + std::string(name) +
            "`, as its name, so the section does not end there");
    return;
  }
  if (name.substr(0, 4) == "VLM_") {
    add(nameAt, Severity::Warning,
        std::string(kindName(kind)) + " name `" + std::string(name) +
            "` begins with `VLM_`, which starts a declaration: the keyword may be missing");
  }
  const auto found = table.find(name);
  if (found != table.end()) {
    add(nameAt, Severity::Warning,
        "a second " + std::string(kindName(kind)) + " named `" + std::string(name) +
            "`: the wiring always reaches the first");
    return;
  }
  current_ = &table.emplace(std::string(name), Declared{currentKeyword_, nameAt}).first->second;

  if (kind == DeclarationKind::Box && boxContractFor(keyword) == nullptr) {
    std::vector<std::string> keywords;
    for (std::string_view k : boxKeywords()) keywords.emplace_back(k);
    why_ = "unknown box type `" + currentKeyword_ + "`" + didYouMean(keyword, keywords);
    currentAt_ = keywordAt;
  } else if (kind == DeclarationKind::Function) {
    std::vector<std::string> keywords;
    bool known = false;
    for (std::string_view k : functionKeywords()) {
      keywords.emplace_back(k);
      known = known || k == keyword;
    }
    if (!known) {
      why_ = "unknown function type `" + currentKeyword_ + "`" + didYouMean(keyword, keywords);
      currentAt_ = keywordAt;
    }
  }
}

void ScriptChecker::declarationStopped(const EngineStop& stop) {
  if (current_ != nullptr) current_->failed = true;
  add(currentAt_, Severity::Error,
      takeExplanation("`" + currentKeyword_ + "` cannot be created") + " " + describeStop(stop));
}

void ScriptChecker::skippedWord(std::string_view word, size_t at) {
  const int line = placeOf(script_.text(), at).line;
  if (line == commentLine_) return;
  if (looksLikeComment(word)) {
    commentLine_ = line;
    add(at, Severity::Warning,
        "`" + std::string(word.substr(0, word.front() == '#' ? 1 : 2)) +
            "` does not start a comment: the loader skips free words, but a word beginning with `VLM_` here "
            "would declare something; comments start with `;`");
    return;
  }
  std::vector<std::string> keywords;
  for (std::string_view k : boxKeywords()) keywords.emplace_back(k);
  for (std::string_view k : functionKeywords()) keywords.emplace_back(k);
  keywords.emplace_back("VLM_Surface");
  const std::string near = nearestName(word, keywords);
  if (!near.empty() && word.substr(0, 4) != "VLM_") {
    add(at, Severity::Warning, "`" + std::string(word) + "` is skipped: a declaration begins with `VLM_`; did you mean `" + near + "`?");
  }
}

void ScriptChecker::engineMessage(const std::string& caption, const std::string& message) {
  std::string fallback = "`" + currentKeyword_ + "` rejects its parameters";
  const BoxContract* contract = kind_ == DeclarationKind::Box ? boxContractFor(currentKeyword_) : nullptr;
  if (contract != nullptr && !contract->modeWords[0].empty()) {
    TextReader reader(currentParams_);
    const std::string word(reader.readWord(currentParams_.size()));
    std::vector<std::string> modes;
    for (std::string_view mode : contract->modeWords) {
      if (!mode.empty()) modes.emplace_back(mode);
    }
    fallback = (word.empty() ? "no mode word" : "mode `" + word + "` is none of " + quoted(modes)) +
               didYouMean(word, modes) + ": the box draws nothing";
  }
  add(currentAt_, Severity::Error,
      takeExplanation(fallback) + " (the engine shows \"" + message + "\" in a \"" + caption + "\" box and goes on)");
}

void ScriptChecker::explain(const std::string& why, int) {
  if (why_.empty()) why_ = why;
}

void ScriptChecker::problem(Severity severity, const std::string& text) { add(currentAt_, severity, text); }

void ScriptChecker::checkWiringLine(size_t lineAt, const WiringLine& line, VLM_Surface& screen) {
  if (line.skipped) return;
  const std::string boxName(line.box.text);
  // Without one of the declaration sections the line's names cannot be
  // told apart, so none of them is reported as never used.
  if (line.boxObject == nullptr || line.outSurface == nullptr || !brokenSections_.empty()) markWordsUsed(lineAt);
  if (line.boxObject == nullptr) {
    const std::string stop = engineStopsWith(formatMessage(kUndefinedBoxFormat, boxName.c_str()));
    if (brokenSections_.count(DeclarationKind::Box) != 0) return;
    const auto failed = boxes_.find(boxName);
    if (failed != boxes_.end()) return;  // its declaration is reported
    if (looksLikeComment(boxName)) {
      add(lineAt + line.box.at, Severity::Error,
          "`" + boxName.substr(0, boxName.front() == '#' ? 1 : 2) +
              "` does not start a comment: wiring comments start with `;` " + stop);
      return;
    }
    std::string what = "unknown box `" + boxName + "`";
    if (script_.findSurface(boxName) != nullptr) what = "`" + boxName + "` is a surface, not a box";
    if (script_.findFunction(boxName) != nullptr) what = "`" + boxName + "` is a function, not a box";
    add(lineAt + line.box.at, Severity::Error, what + didYouMean(boxName, namesOf(boxes_)) + " " + stop);
    return;
  }
  const auto boxEntry = boxes_.find(boxName);
  if (boxEntry == boxes_.end()) return;
  Declared& box = boxEntry->second;
  box.used = true;
  if (line.outSurface == nullptr) {
    const std::string outName(line.out.text);
    if (brokenSections_.count(DeclarationKind::Surface) != 0) return;
    std::vector<std::string> outputs = namesOf(surfaces_);
    outputs.emplace_back(kScreenWord);
    add(lineAt + (outName.empty() ? line.box.at + line.box.text.size() : line.out.at), Severity::Error,
        (outName.empty() ? "no output: name `OUT` (the screen) or a surface" : "unknown output surface `" + outName + "`") +
            didYouMean(outName, outputs) + " " +
            engineStopsWith(formatMessage(kUndefinedOutputFormat, outName.c_str())));
    return;
  }
  const auto markUsed = [](Table& table, std::string_view name) {
    const auto entry = table.find(name);
    if (entry != table.end()) entry->second.used = true;
  };
  if (line.out.text != kScreenWord) markUsed(surfaces_, line.out.text);
  const int inputs = std::min(line.inputCount, kMaxWiringArguments);
  const int functions = std::min(line.functionCount, kMaxWiringArguments);
  for (int i = 0; i < inputs; ++i) markUsed(surfaces_, line.inputs[i].text);
  for (int i = 0; i < functions; ++i) markUsed(functions_, line.functions[i].text);
  if (line.inputCount > kMaxWiringArguments || line.functionCount > kMaxWiringArguments) {
    add(lineAt + line.box.at, Severity::Warning, "more than 10 inputs or functions: the extra ones are ignored");
  }

  bool unknownName = false;
  const std::string stopWord(line.stop.text);
  if (!stopWord.empty() && stopWord.front() != ';' && !looksLikeComment(stopWord)) {
    const size_t at = lineAt + line.stop.at;
    if (script_.findSurface(stopWord) != nullptr) {
      add(at, Severity::Warning,
          "surface `" + stopWord + "` after the functions is ignored: inputs come before functions");
    } else if (stopWord == kScreenWord) {
      add(at, Severity::Warning, "`OUT` is the screen only as the output or the first input; here it is ignored");
    } else if (functions_.count(stopWord) != 0 || surfaces_.count(stopWord) != 0) {
      unknownName = true;  // its declaration failed and is reported
    } else if (brokenSections_.count(DeclarationKind::Surface) == 0 &&
               brokenSections_.count(DeclarationKind::Function) == 0) {
      unknownName = true;
      std::vector<std::string> names = namesOf(functions_);
      if (functions == 0) {
        const std::vector<std::string> surfaceNames = namesOf(surfaces_);
        names.insert(names.end(), surfaceNames.begin(), surfaceNames.end());
      }
      add(at, Severity::Error,
          std::string(functions == 0 ? "unknown input surface or function `" : "unknown function `") + stopWord + "`" +
              didYouMean(stopWord, names) + ": it and the rest of the line are ignored");
    }
  }

  const BoxContract* contract = boxContractFor(box.keyword);
  if (contract == nullptr) return;
  if (unknownName || brokenSections_.count(DeclarationKind::Function) != 0 ||
      brokenSections_.count(DeclarationKind::Surface) != 0) {
    return;
  }
  const int neededFunctions = (contract->switches | contract->functions).span();
  const int neededInputs = contract->inputs.span();
  const std::string who = "`" + boxName + "` (" + box.keyword + ")";
  if (inputs < neededInputs) {
    add(lineAt + line.box.at, Severity::Warning,
        who + formatMessage(" needs %d input%s (", neededInputs, neededInputs == 1 ? "" : "s") +
            std::string(contract->inputRoles) + formatMessage("); this line names %d: the box draws nothing", inputs));
  }
  if (functions < neededFunctions) {
    add(lineAt + line.box.at, Severity::Warning,
        who + formatMessage(" needs %d functions (", neededFunctions) + std::string(contract->functionRoles) +
            formatMessage("); this line names %d: the box draws nothing", functions));
  }
  checkSizes(lineAt, boxName, box.keyword, line, screen);
}

// A line the engine would stop on: its other names count as used, so that
// only the stop is reported.
void ScriptChecker::markWordsUsed(size_t lineAt) {
  const std::string& text = script_.text();
  const size_t end = text.find('\n', lineAt);
  TextReader words(std::string_view(text).substr(lineAt, end == std::string::npos ? std::string::npos : end - lineAt));
  for (std::string_view word = words.readWord(kMaxName); !word.empty(); word = words.readWord(kMaxName)) {
    for (Table* table : {&boxes_, &functions_, &surfaces_}) {
      const auto entry = table->find(word);
      if (entry != table->end()) entry->second.used = true;
    }
  }
}

void ScriptChecker::checkSizes(size_t lineAt, std::string_view boxName, const std::string& keyword,
                               const WiringLine& line, const VLM_Surface& screen) {
  const BoxContract& contract = *boxContractFor(keyword);
  const VLM_Surface& out = *line.outSurface;
  if (out.pixels != nullptr && !contract.output.accepts(out)) {
    add(lineAt + line.out.at, Severity::Warning,
        "`" + std::string(boxName) + "` (" + keyword + ") draws only on " + ruleText(contract.output) +
            " surfaces; `" + std::string(line.out.text) + "` is " + sizeText(out) + ": it draws nothing");
  }
  if (line.inputCount > 0 && !contract.input0.any()) {
    const VLM_Surface* input = line.inputs[0].text == kScreenWord ? &screen : script_.findSurface(line.inputs[0].text);
    if (input != nullptr && input->pixels != nullptr && !contract.input0.accepts(*input)) {
      add(lineAt + line.inputs[0].at, Severity::Warning,
          "`" + std::string(boxName) + "` (" + keyword + ") needs " + ruleText(contract.input0) + " for its " +
              std::string(contract.inputRoles) + "; `" + std::string(line.inputs[0].text) + "` is " +
              sizeText(*input) + ": it draws nothing");
    }
  }
}
