/*
 * Parses the whole settings file into linked lists in the constructor; lookups afterwards only
 * walk those lists. Sections and entries are pushed at the head, so the last of two equal keys in
 * a section wins. A repeated header starts a new section instead of extending the old one, which
 * hides keys given only under the earlier one. Texts are cut to kIniMaxText when stored but not
 * when looked up, so a longer search string never matches.
 */
#include "script/IniFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "base/number_fields.h"

namespace {

// A line is at most 511 characters; a longer one is read as several lines.
constexpr size_t kMaxLineLength = 511;

// std::isspace is undefined for negative arguments other than EOF, so bytes above 127 go through
// unsigned char.
bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string cut(std::string_view text) { return std::string(text.substr(0, kIniMaxText)); }

bool isBlankLine(std::string_view line) {
  for (const char c : line) {
    if (!isWhite(c)) return false;
  }
  return true;
}

// end becomes the index just past the word, where the caller goes on to look for the value; a
// blank line gives an empty view and end = line.size().
std::string_view firstWord(std::string_view line, size_t& end) {
  size_t begin = 0;
  while (begin < line.size() && isWhite(line[begin])) ++begin;
  end = begin;
  while (end < line.size() && !isWhite(line[end])) ++end;
  return line.substr(begin, end - begin);
}

// Reads one line of at most kMaxLineLength characters; the line end is kept
// out. Returns false at end of file.
bool readLine(FILE* file, std::string& line) {
  line.clear();
  int c = 0;
  // The length test comes before fgetc, so at the limit the next character stays in the file. If
  // that is the line feed, the next call returns an empty line, which still raises lineNumber.
  while (line.size() < kMaxLineLength && (c = std::fgetc(file)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a line feed still counts; only end of file with nothing collected gives
  // false.
  return !line.empty() || c != EOF;
}

[[noreturn]] void failIni(const char* format, const std::string& fileName) {
  exitWithMessage(kSettingsErrorCaption, formatMessage(format, fileName.c_str()), kExitBadConfiguration);
}

}  // namespace

IniFile::IniFile(const std::string& fileName) : fileName_(fileName.substr(0, kIniMaxText)) {
  FILE* file = std::fopen(fileName.c_str(), "r");
  if (file == nullptr) failIni(kSettingsMissingFormat, fileName);

  std::string line;
  IniSection* current = nullptr;
  int lineNumber = 0;
  while (readLine(file, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isBlankLine(line)) continue;
    size_t wordEnd = 0;
    const std::string_view word = firstWord(line, wordEnd);
    // Until a section exists, every non-blank line is taken as a header, so current is never null
    // in the key branch. front() relies on the blank-line test above.
    if (current == nullptr || word.front() == '[') {
      const size_t open = line.find('[');
      const size_t close = open == std::string::npos ? open : line.find(']', open);
      if (close == std::string::npos) {
        std::fclose(file);
        explainFailure(current == nullptr ? "the first line must be a section header such as `[OPTIONS]`"
                                          : "a section header needs `[` and `]`",
                       lineNumber);
        failIni(kSettingsInvalidFormat, fileName);
      }
      auto section = std::make_unique<IniSection>();
      section->name = cut(std::string_view(line).substr(open, close - open + 1));
      section->line = lineNumber;
      section->next = std::move(sections_);
      sections_ = std::move(section);
      current = sections_.get();
      continue;
    }
    // Key line: "=" counts as a blank everywhere, even inside quotes.
    for (char& c : line) {
      if (c == '=') c = ' ';
    }
    auto entry = std::make_unique<IniEntry>();
    std::string_view rest = std::string_view(line);
    // The key is split off again because the "=" is gone only now: for `volume=5` the first split
    // took the whole text, this one gives `volume` and wordEnd 6.
    const std::string_view key = firstWord(rest, wordEnd);
    entry->key = cut(key);
    entry->line = lineNumber;
    const size_t quote = line.find('"');
    // A quote anywhere after the first character decides the value: `size 5 "big"` stores big, not
    // 5.
    if (quote != std::string::npos && quote != 0) {
      const size_t closing = line.find('"', quote + 1);
      // A missing closing quote: the value runs to the end of the line.
      entry->value = cut(std::string_view(line).substr(quote + 1, closing == std::string::npos
                                                                      ? std::string::npos
                                                                      : closing - quote - 1));
    } else {
      size_t valueEnd = 0;
      // Unquoted values end at the first blank, and a key alone on its line gets an empty value.
      entry->value = cut(firstWord(rest.substr(wordEnd), valueEnd));
    }
    entry->next = std::move(current->entries);
    current->entries = std::move(entry);
  }
  std::fclose(file);
}

IniFile::~IniFile() {
  // Unlink iteratively so that a long file cannot exhaust the stack.
  while (sections_) {
    while (sections_->entries) sections_->entries = std::move(sections_->entries->next);
    // Move assignment empties next before the old section is deleted, so its destructor has no
    // successor to recurse into.
    sections_ = std::move(sections_->next);
  }
}

// The section must be given with its brackets, and both comparisons are case-sensitive. The result
// points into the lists and lives as long as this object.
const IniEntry* IniFile::find(const std::string& section, const std::string& key) const {
  for (const IniSection* s = sections_.get(); s != nullptr; s = s->next.get()) {
    if (s->name != section) continue;
    for (const IniEntry* e = s->entries.get(); e != nullptr; e = e->next.get()) {
      if (e->key == key) return e;
    }
    return nullptr;  // only the newest section of that name is searched
  }
  return nullptr;
}

int32_t IniFile::getInt(const std::string& section, const std::string& key, int32_t& out) const {
  const IniEntry* entry = find(section, key);
  if (entry == nullptr) return 1;
  int32_t value = 0;
  // Reading into a local first keeps the caller's default in out when no number is found.
  if (readNumbers(entry->value, value) == 1) out = value;
  return 0;
}

int32_t IniFile::getDouble(const std::string& section, const std::string& key, double& out) const {
  const IniEntry* entry = find(section, key);
  if (entry == nullptr) return 1;
  double value = 0.0;
  if (readNumbers(entry->value, value) == 1) out = value;
  return 0;
}

int32_t IniFile::getString(const std::string& section, const std::string& key, std::string& out) const {
  const IniEntry* entry = find(section, key);
  if (entry == nullptr) return 1;
  out = entry->value;
  return 0;
}
