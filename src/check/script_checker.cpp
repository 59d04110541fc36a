/*
 * Listens while the engine loads a script, then walks its wiring, and turns what it learns into
 * findings placed by line and column. Loading fills three tables, of boxes, functions and
 * surfaces, and notes which sections are broken. The wiring lines are then checked against those
 * tables, marking what is used, drawn into and first read, and the closing passes warn from these
 * marks, so they must come last. Failed, used and broken marks also keep one mistake from being
 * reported again through its consequences.
 */
#include "check/script_checker.h"

#include <algorithm>
#include <cctype>

#include "demo/demo_opener.h"
#include "script/keyword_tables.h"
#include "script/TextReader.h"

namespace {


// The ending shared by the errors that make the loader refuse the script as invalid.
std::string badScript() { return engineStopsWith(loadFailureMessage(kScriptInvalid)); }

// The cast is needed because `tolower` is undefined for negative values, which a byte above 0x7F
// gives where `char` is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits (insert, delete, change, swap two neighbours) from a to b, ignoring case.
size_t distance(std::string_view a, std::string_view b) {
  const size_t width = b.size() + 1;
  // One flat table: cell `i * width + j` holds the edits between the first `i` characters of `a`
  // and the first `j` of `b`. The first row and column are pure inserts and deletes.
  std::vector<size_t> d((a.size() + 1) * width);
  for (size_t i = 0; i <= a.size(); ++i) d[i * width] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1, d[(i - 1) * width + j - 1] + change});
      // Two swapped neighbours cost one edit instead of two: for `Bxo` and `Box` the last cell
      // takes the cell for `B` and `B`, which is 0, plus 1. The test on `i` and `j` keeps the
      // indexes two back inside the table.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        best = std::min(best, d[(i - 2) * width + j - 2] + 1);
      }
      d[i * width + j] = best;
    }
  }
  return d[a.size() * width + b.size()];
}

// The match is exact, so a misspelt marker is not a section word and can still be found by
// findNearWord.
bool isSectionWord(std::string_view word) {
  for (const ScriptSection& section : kScriptSections) {
    if (word == section.header || word == section.endMarker) return true;
  }
  return false;
}

bool isNear(std::string_view word, std::string_view name) {
  // The allowance grows with the candidate's length: 1 edit up to 4 characters, 2 up to 10, then
  // 3. With more for short names, nearly any short word would count as near.
  const size_t allowed = name.size() <= 4 ? 1 : name.size() <= 10 ? 2 : 3;
  return distance(word, name) <= allowed;
}

// Gives an empty string when nothing is near, so callers can append the result without testing it.
std::string didYouMean(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string best = nearestName(word, candidates);
  return best.empty() ? "" : "; did you mean `" + best + "`?";
}

// A leading `;` is left out on purpose of the callers: it does start a comment in the wiring,
// where these two forms do not.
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

// The words `a` and `b` give "`a`, `b`"; an empty list gives an empty string.
std::string quoted(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) text += (i > 0 ? ", `" : "`") + words[i] + "`";
  return text;
}

// True when only blanks stand beside text[at, at + size) on its line.
bool aloneOnItsLine(const std::string& text, size_t at, size_t size) {
  for (size_t i = at; i > 0 && text[i - 1] != '\n'; --i) {
    if (!TextReader::isWhite(text[i - 1])) return false;
  }
  for (size_t i = at + size; i < text.size() && text[i] != '\n'; ++i) {
    if (!TextReader::isWhite(text[i])) return false;
  }
  return true;
}

struct DeclarationSection {
  DeclarationKind kind;
  ScriptSection words;
};
// The wiring section is not in this table, so loops over it cover declaration sections only.
constexpr DeclarationSection kDeclarationSections[] = {
    {DeclarationKind::Box, kBoxSection},
    {DeclarationKind::Function, kFunctionSection},
    {DeclarationKind::Surface, kSurfaceSection},
};

// Offsets of every whole-word `word` in `text`.
std::vector<size_t> wordOffsets(const std::string& text, std::string_view word) {
  std::vector<size_t> offsets;
  TextReader reader(text);
  for (std::string_view w = reader.readWord(kMaxSearchWord); !w.empty(); w = reader.readWord(kMaxSearchWord)) {
    // The reader's words are views into `text` itself, so the distance between the two pointers is
    // the word's offset.
    if (w == word) offsets.push_back(static_cast<size_t>(w.data() - text.data()));
  }
  return offsets;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string nearestName(std::string_view word, const std::vector<std::string>& candidates) {
  std::string best;
  size_t bestDistance = SIZE_MAX;
  for (const std::string& candidate : candidates) {
    // An exact match is no suggestion and is passed over. A name that differs only in case stays
    // in, at distance 0, and so beats the other candidates.
    if (candidate == word || !isNear(word, candidate)) continue;
    const size_t d = distance(word, candidate);
    // The strict comparison keeps the earlier of two equally near candidates.
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

ScriptChecker::ScriptChecker(std::string shownAs, std::vector<Finding>& findings)
    : shownAs_(std::move(shownAs)), findings_(findings) {
  // The script now refers to this object, so it must stay at the same address while the script is
  // in use. Engine messages and explanations take another way, through the check listener that the
  // caller registers.
  script_.setObserver(this);
}

// `at` is an offset into the loaded text. Findings about the file as a whole are pushed directly,
// with line and column 0.
void ScriptChecker::add(size_t at, Severity severity, const std::string& text) {
  const TextPlace place = placeOf(script_.text(), at);
  findings_.push_back({shownAs_, place.line, place.column, severity, text});
}

std::string ScriptChecker::thing() const {
  if (currentName_.empty()) return "`" + currentKeyword_ + "`";
  return "`" + currentName_ + "` (" + currentKeyword_ + ")";
}

// The first bad character of a tracker's row table, or the table word when
// it is too short; the parameters' end when there is none.
size_t ScriptChecker::trackerTableAt() const {
  TextReader reader(currentParams_);
  // Three words stand before the row table; the fourth is the table itself.
  for (int field = 0; field < 3; ++field) reader.readWord(currentParams_.size());
  const std::string_view table = reader.readWord(currentParams_.size());
  if (table.empty()) return currentParamsAt_ + currentParams_.size();
  const size_t tableAt = currentParamsAt_ + static_cast<size_t>(table.data() - currentParams_.data());
  // Only the first 64 characters are examined. With the table at offset 120, `0F3G` gives 123, the
  // place of the `G`.
  for (size_t i = 0; i < table.size() && i < 64; ++i) {
    if (!isHexDigit(table[i])) return tableAt + i;
  }
  return tableAt;
}

// Taking the explanation also clears it, so the next finding cannot repeat a reason that was not
// its own.
std::string ScriptChecker::takeExplanation(const std::string& fallback) {
  std::string why = why_.empty() ? fallback : why_;
  why_.clear();
  return why;
}

// Declarations that failed are included, so a misspelt use of one still gets its suggestion.
std::vector<std::string> ScriptChecker::namesOf(const Table& table) const {
  std::vector<std::string> names;
  for (const auto& [name, declared] : table) names.push_back(name);
  return names;
}

size_t ScriptChecker::findNearWord(std::string_view wanted, size_t from) const {
  TextReader reader(script_.text());
  reader.setPosition(from);
  // A marker written without its brackets: alone on its line, so that the
  // surface keyword `VLM_Surface` of a declaration is not taken for one.
  const bool closing = wanted.substr(0, 2) == "[/";
  const std::string_view bare = wanted.substr(closing ? 2 : 1, wanted.size() - (closing ? 3 : 2));
  const std::string& text = script_.text();
  for (std::string_view word = reader.readWord(kMaxSearchWord); !word.empty(); word = reader.readWord(kMaxSearchWord)) {
    const size_t at = static_cast<size_t>(word.data() - text.data());
    // Correct markers are passed over first, since the header and end marker of one section, or
    // those of two sections, may be only an edit or two apart.
    if (!isSectionWord(word) && word.front() == '[' && isNear(word, wanted)) return at;
    const bool slash = word.front() == '/';
    // A leading slash must agree with the marker wanted, so `/ABC` can stand for an end marker but
    // not for a header.
    if (slash == closing && word.substr(slash ? 1 : 0) == bare && aloneOnItsLine(text, at, word.size())) return at;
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
  // Without any text there is nothing to place findings in. A load that failed but left its text
  // goes on, so that wiring mistakes are reported in the same run.
  if (script_.text().empty() && loaded != kScriptLoaded) return;

  warnSecondHeaders();

  VLM_Surface screen(kScreenWidth, kScreenHeight);
  script_.readWiring(screen, [&](size_t lineAt, const WiringLine& line) { checkWiringLine(lineAt, line, screen); });
  // With the wiring broken, nothing could be marked as used or drawn into, and the passes below
  // would warn about every declaration.
  if (wiringBroken_) return;
  // One broken section is enough to skip this: the line that draws into a surface may be
  // unresolved because its box or another name is unknown.
  if (brokenSections_.empty()) warnUndrawnSurfaces();
  // Loading and wiring report in separate passes, so the findings are put in order of place here.
  // The stable sort keeps two findings at one place in the order they were found.
  std::stable_sort(findings_.begin(), findings_.end(), [this](const Finding& a, const Finding& b) {
    if (a.file != shownAs_ || b.file != shownAs_) return false;
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  // What is never used follows from the mistakes above: it comes after them.
  if (brokenSections_.count(DeclarationKind::Box) == 0) warnUnused(boxes_, "box", "no wiring line runs it");
  // A table filled from a broken section may be incomplete or hold names from beyond its end, so
  // it is left out of these warnings.
  if (brokenSections_.count(DeclarationKind::Function) == 0) warnUnused(functions_, "function", "no wiring line names it");
  if (brokenSections_.count(DeclarationKind::Surface) == 0) warnUnused(surfaces_, "surface", "no wiring line names it");
}

// The first header opens its section, which runs to its end marker: a
// second header is only a skipped word, and what stands between them
// belongs to the first.
void ScriptChecker::warnSecondHeaders() {
  const std::string& text = script_.text();
  for (const DeclarationSection& section : kDeclarationSections) {
    const std::vector<size_t> headers = wordOffsets(text, section.words.header);
    if (headers.size() < 2) continue;
    const std::vector<size_t> ends = wordOffsets(text, section.words.endMarker);
    // An end marker before the first header cannot close the section, so the search starts after
    // it.
    const auto end = std::find_if(ends.begin(), ends.end(), [&](size_t at) { return at > headers[0]; });
    add(headers[0], Severity::Warning,
        "`" + std::string(section.words.header) + "` stands here and again on line " +
            std::to_string(placeOf(text, headers[1]).line) + ": the section opens here" +
            (end == ends.end() ? std::string()
                               : " and runs to `" + std::string(section.words.endMarker) + "` on line " +
                                     std::to_string(placeOf(text, *end).line)) +
            ", and the second header is skipped");
  }
}

void ScriptChecker::warnUndrawnSurfaces() {
  for (const auto& [name, declared] : surfaces_) {
    // Only a surface that was created by size, is read somewhere and is never drawn into is
    // reported here. One that nothing reads is left to warnUnused.
    if (!declared.bySize || declared.drawnInto || declared.failed || declared.firstReadAt == std::string::npos) continue;
    add(declared.firstReadAt, Severity::Warning,
        "surface `" + name + "` is declared by its size and no wiring line draws into it, so it stays black; " +
            declared.firstReader + " reads it here");
  }
}

void ScriptChecker::warnUnused(const Table& table, const char* what, const char* hint) {
  for (const auto& [name, declared] : table) {
    // A failed declaration already has its own finding, so it is not also called unused.
    if (!declared.used && !declared.failed) add(declared.at, Severity::Warning, std::string(what) + " `" + name + "` is never used: " + hint);
  }
}

void ScriptChecker::scriptTooLarge() {
  findings_.push_back({shownAs_, 0, 0, Severity::Error,
                       "the script is larger than 100000 bytes " + badScript()});
}

// Must run for each missing header or end marker. A broken wiring section ends the run early,
// while a broken declaration section only silences the findings that depend on its names.
void ScriptChecker::markBroken(std::string_view header) {
  if (header == kWiringSection.header) wiringBroken_ = true;
  if (header == kBoxSection.header) brokenSections_.insert(DeclarationKind::Box);
  if (header == kFunctionSection.header) brokenSections_.insert(DeclarationKind::Function);
  if (header == kSurfaceSection.header) brokenSections_.insert(DeclarationKind::Surface);
}

void ScriptChecker::sectionMissing(std::string_view header) {
  markBroken(header);
  // The whole text is searched, because a misspelt header may stand anywhere.
  const size_t near = findNearWord(header, 0);
  if (near != std::string::npos) {
    TextReader reader(script_.text());
    reader.setPosition(near);
    add(near, Severity::Error,
        "misspelt section header `" + std::string(reader.readWord(kMaxSearchWord)) + "`: the section is `" +
            std::string(header) + "` " + badScript());
    return;
  }
  // With no likely misspelling there is no better place to point at than the start of the script.
  add(0, Severity::Error, "no `" + std::string(header) + "` section " + badScript());
}

// Tries the explanations from the most certain to the least: the marker is there but not as the
// loader needs it, then a misspelling of it, then no marker at all.
void ScriptChecker::endMarkerMissing(std::string_view header, size_t headerAt, std::string_view endMarker) {
  markBroken(header);
  const std::string opened = "the section `" + std::string(header) + "` that begins on line " +
                             std::to_string(placeOf(script_.text(), headerAt).line);
  // The wiring's end must be a line of its own.
  const size_t exact = script_.text().find(endMarker, headerAt);
  if (exact != std::string::npos && header != kWiringSection.header) {
    add(exact, Severity::Error,
        "`" + std::string(endMarker) + "` is joined to the text beside it: an end marker is a word of its own, with "
            "blanks or line ends around it, to end " + opened + " " + badScript());
    return;
  }
  if (exact != std::string::npos) {
    add(exact, Severity::Error,
        "`" + std::string(endMarker) + "` must stand alone on its line, with nothing before or after it, to end " +
            opened + " " + badScript());
    return;
  }
  // The search starts behind the header, so a misspelling in an earlier section is not taken for
  // the end of this one.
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

// Sets the current declaration that declarationStopped, engineMessage and problem report against,
// so it must run before them. It also enters the name in its table and adds the warnings that can
// be told from the text alone.
void ScriptChecker::declaration(DeclarationKind kind, std::string_view keyword, size_t keywordAt, std::string_view name,
                                size_t nameAt, std::string_view params, size_t paramsAt) {
  kind_ = kind;
  currentKeyword_ = std::string(keyword);
  currentName_ = std::string(name);
  currentParams_ = std::string(params);
  currentParamsAt_ = paramsAt;
  // A reason left over from the previous declaration must not explain this one.
  why_.clear();
  // Findings about the parameters point at their first word.
  size_t first = 0;
  while (first < params.size() && TextReader::isWhite(params[first])) ++first;
  // With parameters "  64 32" at offset 200 the place is 202; when there are only blanks, the name
  // is pointed at instead.
  currentAt_ = first < params.size() ? paramsAt + first : nameAt;
  // Stays null on the early returns below, so a later stop does not mark another declaration as
  // failed.
  current_ = nullptr;

  Table& table = kind == DeclarationKind::Box ? boxes_ : kind == DeclarationKind::Function ? functions_ : surfaces_;
  if (name.empty()) {
    add(keywordAt, Severity::Error, "`" + currentKeyword_ + "` has no name");
    return;
  }
  // The loader has already taken the marker as a name, so it is reported at the keyword and not
  // entered in the table.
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
  // The first entry is left untouched: a second declaration neither replaces it nor can mark it as
  // failed.
  const auto found = table.find(name);
  if (found != table.end()) {
    add(nameAt, Severity::Warning,
        "a second " + std::string(kindName(kind)) + " named `" + std::string(name) +
            "`: the wiring always reaches the first");
    return;
  }
  Declared declared;
  declared.keyword = currentKeyword_;
  declared.params = currentParams_;
  declared.at = nameAt;
  current_ = &table.emplace(std::string(name), std::move(declared)).first->second;
  if (kind == DeclarationKind::Surface) {
    TextReader reader(params);
    const std::string_view first = reader.readWord(params.size());
    // A quoted first word names a file, anything else is a size: `256 128` counts as by size,
    // `"a.jpg"` does not, and neither do empty parameters.
    current_->bySize = !first.empty() && first.front() != '"';
  }
  // An end marker in the parameter text does not end the section.
  for (const DeclarationSection& section : kDeclarationSections) {
    if (section.kind != kind) continue;
    TextReader words(params);
    for (std::string_view word = words.readWord(params.size()); !word.empty(); word = words.readWord(params.size())) {
      if (word != section.words.endMarker) continue;
      // From here on skippedWord stays silent, since what follows is read as declarations only
      // because of this marker.
      swallowedMarker_ = true;
      add(paramsAt + static_cast<size_t>(word.data() - params.data()), Severity::Warning,
          "`" + std::string(section.words.endMarker) + "` stands in the parameter text of " + thing() +
              " (the rest of the line), so it does not end the section: put it on a line of its own");
    }
  }
  // No comments in a declaration section: a `VLM_` word after `;` or `#`
  // still declares.
  {
    const std::string& text = script_.text();
    // The search begins just before the keyword and finds the line end that precedes its line. In
    // `a`, line end, `;VLM_x` the keyword is at 3, the line starts at 2 and `;` is reported there.
    // A keyword at offset 0 has nothing before it.
    const size_t lineStart = text.rfind('\n', keywordAt == 0 ? 0 : keywordAt - 1);
    const size_t from = lineStart == std::string::npos || keywordAt == 0 ? 0 : lineStart + 1;
    const std::string_view before = std::string_view(text).substr(from, keywordAt - from);
    const size_t mark = before.find_first_of(";#");
    if (mark != std::string_view::npos) {
      add(from + mark, Severity::Warning,
          "`" + std::string(1, before[mark]) + "` starts no comment in a declaration section: `" + currentKeyword_ +
              " " + currentName_ + "` after it is declared all the same");
    }
  }

  if (kind == DeclarationKind::Box && boxContractFor(keyword) == nullptr) {
    std::vector<std::string> keywords;
    for (std::string_view k : boxKeywords()) keywords.emplace_back(k);
    // The reason is only stored here and becomes a finding when the engine stops on the
    // declaration. As explain keeps the first reason, this one wins over a later one.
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
  // The mark keeps warnUnused and warnUndrawnSurfaces from reporting the same declaration again.
  if (current_ != nullptr) current_->failed = true;
  add(currentAt_, Severity::Error, thing() + ": " + takeExplanation("cannot be created") + " " + describeStop(stop));
}

void ScriptChecker::skippedWord(std::string_view word, size_t at) {
  if (swallowedMarker_) return;  // the words after a marker the section did not see: reported there
  const int line = placeOf(script_.text(), at).line;
  // The words of a line that looked like a comment are skipped one at a time; only the first is
  // reported.
  if (line == commentLine_) return;
  if (looksLikeComment(word)) {
    commentLine_ = line;
    add(at, Severity::Warning,
        "`" + std::string(word.substr(0, word.front() == '#' ? 1 : 2)) +
            "` does not start a comment: a declaration section has no comments; the loader skips words that "
            "do not begin with `VLM_`, but a `VLM_` word declares something even after `#` or `;`");
    return;
  }
  std::vector<std::string> keywords;
  for (std::string_view k : boxKeywords()) keywords.emplace_back(k);
  for (std::string_view k : functionKeywords()) keywords.emplace_back(k);
  keywords.emplace_back("VLM_Surface");
  // Case does not count in the distance, so `vlm_surface` is at 0 from `VLM_Surface` and gets that
  // suggestion. A word with nothing near it is passed over without a finding.
  const std::string near = nearestName(word, keywords);
  if (!near.empty() && word.substr(0, 4) != "VLM_") {
    add(at, Severity::Warning, "`" + std::string(word) + "` is skipped: a declaration begins with `VLM_`; did you mean `" + near + "`?");
  }
}

// Handles a message box after which the engine goes on. The reason is the stored explanation if
// there is one, otherwise the fallback built here from the box's mode words.
void ScriptChecker::engineMessage(const std::string& caption, const std::string& message) {
  std::string fallback = "`" + currentKeyword_ + "` rejects its parameters";
  const BoxContract* contract = kind_ == DeclarationKind::Box ? boxContractFor(currentKeyword_) : nullptr;
  // An empty first mode word means the box takes no mode, and the general fallback stands.
  if (contract != nullptr && !contract->modeWords[0].empty()) {
    TextReader reader(currentParams_);
    const std::string word(reader.readWord(currentParams_.size()));
    std::vector<std::string> modes;
    for (std::string_view mode : contract->modeWords) {
      // Slots without a word are empty and must not show up among the modes offered.
      if (!mode.empty()) modes.emplace_back(mode);
    }
    fallback = (word.empty() ? "no mode word" : "mode `" + word + "` is none of " + quoted(modes)) +
               didYouMean(word, modes) + ": the box draws nothing";
  }
  // What follows from a rejected declaration (a tracker left at 0, say) is
  // not reported again.
  if (current_ != nullptr) current_->failed = true;
  // A tracker's message is placed at the offending character of its row table, others at the first
  // parameter.
  const size_t at = currentKeyword_ == "VLM_FnctTracker" ? trackerTableAt() : currentAt_;
  add(at, Severity::Error,
      thing() + ": " + takeExplanation(fallback) + " (the engine shows \"" + message + "\" in a \"" + caption +
          "\" box and goes on)");
}

void ScriptChecker::explain(const std::string& why, int) {
  // The first reason is kept until it is taken or the next declaration begins. The line is not
  // needed, as the place comes from the current declaration.
  if (why_.empty()) why_ = why;
}

void ScriptChecker::problem(Severity severity, const std::string& text) {
  add(currentAt_, severity, thing() + ": " + text);
}

// Follows the order box, output, inputs and functions, then the word the line stopped at. It
// returns at the first point where the engine would stop, and the contract is checked only when
// every name could be told.
void ScriptChecker::checkWiringLine(size_t lineAt, const WiringLine& line, VLM_Surface& screen) {
  if (line.skipped) return;
  const std::string boxName(line.box.text);
  // Without one of the declaration sections the line's names cannot be
  // told apart, so none of them is reported as never used.
  if (line.boxObject == nullptr || line.outSurface == nullptr || !brokenSections_.empty()) markWordsUsed(lineAt);
  // No box object may mean a broken section, a failed declaration, a comment sign or a wrong name.
  // The first two are already reported, so they end here without a finding.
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
    // The suggestion also counts as used: once the name is corrected, this line would run that
    // box.
    const std::string meant = nearestName(boxName, namesOf(boxes_));
    // The box meant is not reported again as never used.
    if (!meant.empty()) boxes_.find(meant)->second.used = true;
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
    // A missing output is placed just behind the box name: with the box at 4 and 3 characters
    // long, that is 7 from the line's start.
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
  // `OUT` is the screen and not a declared surface, so it has no entry to mark.
  if (line.out.text != kScreenWord) {
    markUsed(surfaces_, line.out.text);
    const auto out = surfaces_.find(line.out.text);
    if (out != surfaces_.end()) out->second.drawnInto = true;
  }
  // The counts can be larger than the number of arguments kept, so the loops are held to the
  // arrays' size.
  const int inputs = std::min(line.inputCount, kMaxWiringArguments);
  const int functions = std::min(line.functionCount, kMaxWiringArguments);
  const std::string who = "`" + boxName + "` (" + box.keyword + ")";
  for (int i = 0; i < inputs; ++i) {
    markUsed(surfaces_, line.inputs[i].text);
    const auto input = surfaces_.find(line.inputs[i].text);
    // Only the first reader is recorded, as warnUndrawnSurfaces points at one place.
    if (input != surfaces_.end() && input->second.firstReadAt == std::string::npos) {
      input->second.firstReadAt = lineAt + line.inputs[i].at;
      input->second.firstReader = who;
    }
  }
  for (int i = 0; i < functions; ++i) markUsed(functions_, line.functions[i].text);
  if (line.inputCount > kMaxWiringArguments || line.functionCount > kMaxWiringArguments) {
    add(lineAt + line.box.at, Severity::Warning, "more than 10 inputs or functions: the extra ones are ignored");
  }

  const BoxContract* contract = boxContractFor(box.keyword);
  // Switches and functions share the same positions on the line, so their union decides how many
  // are needed. A keyword without a contract needs none, and the checks that use the contract are
  // skipped.
  const int neededFunctions = contract == nullptr ? 0 : (contract->switches | contract->functions).span();
  const int neededInputs = contract == nullptr ? 0 : contract->inputs.span();
  const bool complete = inputs >= neededInputs && functions >= neededFunctions;
  bool unknownName = false;
  const std::string stopWord(line.stop.text);
  // A comment sign ends the line without a finding; any other word here is one the engine could
  // not use.
  if (!stopWord.empty() && stopWord.front() != ';' && !looksLikeComment(stopWord)) {
    const size_t at = lineAt + line.stop.at;
    if (script_.findSurface(stopWord) != nullptr) {
      add(at, Severity::Warning,
          "surface `" + stopWord + "` after the functions is ignored: inputs come before functions");
    } else if (stopWord == kScreenWord) {
      // Tested before the name tables, because the screen is not declared and would otherwise be
      // reported as an unknown name.
      add(at, Severity::Warning, "`OUT` is the screen only as the output or the first input; here it is ignored");
    } else if (functions_.count(stopWord) != 0 || surfaces_.count(stopWord) != 0) {
      unknownName = true;  // its declaration failed and is reported
    } else if (brokenSections_.count(DeclarationKind::Surface) == 0 &&
               brokenSections_.count(DeclarationKind::Function) == 0) {
      std::vector<std::string> names = namesOf(functions_);
      // With no function read yet, the word may have been meant as an input, so surface names are
      // offered as well.
      if (functions == 0) {
        const std::vector<std::string> surfaceNames = namesOf(surfaces_);
        names.insert(names.end(), surfaceNames.begin(), surfaceNames.end());
      }
      const std::string meant = nearestName(stopWord, names);
      // The name meant is not reported again as never used.
      if (!meant.empty()) {
        markUsed(functions_, meant);
        markUsed(surfaces_, meant);
      }
      const std::string what =
          std::string(functions == 0 ? "unknown input surface or function `" : "unknown function `") + stopWord + "`" +
          didYouMean(stopWord, names);
      // The same unknown word is a warning when the box already has all it reads and an error when
      // it cuts off something needed. A box needing 2 inputs that has 1 gets the error.
      if (complete) {
        // The box already has all it reads: the engine ignores the rest.
        add(at, Severity::Warning,
            what + ": it and the rest of the line are ignored (" + who + " has every input and function it reads)");
      } else {
        // Set so that the counts below do not report the missing argument a second time.
        unknownName = true;
        add(at, Severity::Error,
            what + ": it and the rest of the line are ignored, so " + who + " lacks what it needs and draws nothing");
      }
    }
  }

  if (contract == nullptr) return;
  // The counts mean nothing when a name went unresolved for a reason reported elsewhere.
  if (unknownName || brokenSections_.count(DeclarationKind::Function) != 0 ||
      brokenSections_.count(DeclarationKind::Surface) != 0) {
    return;
  }
  // A line that misses an input or a function can never draw.
  if (inputs < neededInputs) {
    add(lineAt + line.box.at, Severity::Error,
        who + formatMessage(" needs %d input%s (", neededInputs, neededInputs == 1 ? "" : "s") +
            std::string(contract->inputRoles) + formatMessage("); this line names %d: the box draws nothing", inputs));
  }
  if (functions < neededFunctions) {
    add(lineAt + line.box.at, Severity::Error,
        who + formatMessage(" needs %d functions (", neededFunctions) + std::string(contract->functionRoles) +
            formatMessage("); this line names %d: the box draws nothing", functions));
  }
  // The switches are looked at only when every needed argument is present; the sizes are compared
  // either way.
  if (complete) checkSwitches(lineAt, who, *contract, line);
  checkSizes(lineAt, boxName, box.keyword, line, screen);
}

// A line the engine would stop on: its other names count as used, so that
// only the stop is reported.
void ScriptChecker::markWordsUsed(size_t lineAt) {
  const std::string& text = script_.text();
  // The last line may have no line end, and then the rest of the text is taken.
  const size_t end = text.find('\n', lineAt);
  TextReader words(std::string_view(text).substr(lineAt, end == std::string::npos ? std::string::npos : end - lineAt));
  for (std::string_view word = words.readWord(kMaxName); !word.empty(); word = words.readWord(kMaxName)) {
    // Position says nothing reliable about a word on such a line, so each word is looked up in all
    // three tables.
    for (Table* table : {&boxes_, &functions_, &surfaces_}) {
      const auto entry = table->find(word);
      if (entry != table->end()) entry->second.used = true;
    }
  }
}
