/*
 * Finds the tracker tables in a script's text and changes their digits directly in the script
 * file. findTrackerTables records the byte offset of each table, and TrackerTableEditor writes at
 * that offset. The editor keeps no copy of the tables: each change reads the file again, checks
 * that the expected table is still there, and then overwrites its digits. setStep and undo both go
 * through writeDigits, and the list of replaced digits is the one state they share.
 */
#include "author/tracker_tables.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "author/FileWatcher.h"

namespace {

constexpr std::string_view kSection = "[VLM_Fonction]";
constexpr std::string_view kSectionEnd = "[/VLM_Fonction]";
constexpr std::string_view kTrackerKeyword = "VLM_FnctTracker";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Words and lines of the text, as the script loader reads them.
class Words {
 public:
  explicit Words(std::string_view text, size_t from = 0) : text_(text), at_(from) {}
  // The next word and where it starts; empty at the end.
  std::string_view word(size_t& start) {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    start = at_;
    while (at_ < text_.size() && !isBlank(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }
  std::string_view word() {
    size_t start = 0;
    return word(start);
  }
  // The rest of the line, its line feed consumed.
  std::string_view restOfLine(size_t& start) {
    start = at_;
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    const std::string_view line = text_.substr(start, at_ - start);
    if (at_ < text_.size()) ++at_;
    return line;
  }
  bool atEnd() const { return at_ >= text_.size(); }

 private:
  std::string_view text_;
  size_t at_;
};

}  // namespace

bool TrackerTable::valid() const {
  if (digits.size() != static_cast<size_t>(kTrackerSteps)) return false;
  for (const char c : digits) {
    if (hexValue(c) < 0) return false;
  }
  return true;
}

// Gives 0 instead of failing for steps outside the table, so a short or damaged table can still be
// asked.
int TrackerTable::level(int step) const {
  if (step < 0 || static_cast<size_t>(step) >= digits.size()) return 0;
  const int value = hexValue(digits[static_cast<size_t>(step)]);
  return value < 0 ? 0 : value;
}

std::vector<TrackerTable> findTrackerTables(std::string_view text) {
  std::vector<TrackerTable> tables;
  Words words(text);
  std::string_view word;
  do {
    // Skips to the section; without it the result is empty.
    word = words.word();
  } while (!word.empty() && word != kSection);
  if (word.empty()) return tables;
  for (word = words.word(); !word.empty() && word != kSectionEnd; word = words.word()) {
    // Other words are passed over one at a time, comments included.
    if (word.substr(0, 4) != "VLM_") continue;
    const std::string_view name = words.word();
    size_t paramsAt = 0;
    // Taken for other function types too, before the keyword is tested: a parameter that begins
    // with VLM_ must not be read as a new declaration.
    const std::string_view params = words.restOfLine(paramsAt);
    if (word != kTrackerKeyword) continue;
    // Mode, amplitude and offset, then the table.
    Words fields(params);
    for (int i = 0; i < 3; ++i) fields.word();
    size_t tableAt = 0;
    const std::string_view table = fields.word(tableAt);
    // A declaration without a table gets no entry and takes no index, whereas a malformed table is
    // kept and fails valid().
    if (table.empty()) continue;
    // tableAt counts from the start of the parameters, so both offsets are added: with parameters
    // " 1 2 3 0F..." at offset 100 the table is at 107. The strings are copies and do not depend
    // on the text.
    tables.push_back(TrackerTable{std::string(name), paramsAt + tableAt,
                                  std::string(table.substr(0, static_cast<size_t>(kTrackerSteps)))});
  }
  return tables;
}

std::string digitsWithStep(const TrackerTable& table, int step, int level) {
  std::string digits = table.digits;
  if (step < 0 || static_cast<size_t>(step) >= digits.size() || level < 0 || level >= kTrackerLevels) return digits;
  bool lowerCase = false;
  // One letter from a to f makes the new digit lower case; a table with capitals or no letters at
  // all gets upper case. Level 12 is thus c or C.
  for (const char c : digits) lowerCase = lowerCase || (c >= 'a' && c <= 'f');
  digits[static_cast<size_t>(step)] = (lowerCase ? "0123456789abcdef" : "0123456789ABCDEF")[level];
  return digits;
}

// Reads the file afresh on each call, so the offsets match the bytes it holds at that moment.
bool TrackerTableEditor::read(std::vector<TrackerTable>& tables, std::string& error) const {
  std::string text;
  if (!readWholeFile(fileName_, text)) {
    error = fileName_ + " cannot be read";
    return false;
  }
  tables = findTrackerTables(text);
  return true;
}

std::string TrackerTableEditor::whyReadOnly() const {
  struct stat status{};
  if (stat(fileName_.c_str(), &status) != 0) return fileName_ + " cannot be read";
  // The file's own mark counts even for a user who may write anyway.
  if ((status.st_mode & S_IWUSR) == 0 || access(fileName_.c_str(), W_OK) != 0) {
    return fileName_ + " is read-only: the tables are not edited";
  }
  return "";
}

// Replaces a whole table after checking the file again. `digits` must be 64 characters long, since
// they go over the old ones byte for byte. `previous` receives the old digits, which setStep keeps
// for undo.
bool TrackerTableEditor::writeDigits(size_t index, const std::string& name, const std::string& digits,
                                     std::string& previous, std::string& error) {
  const std::string readOnly = whyReadOnly();
  if (!readOnly.empty()) {
    error = readOnly;
    return false;
  }
  std::vector<TrackerTable> tables;
  if (!read(tables, error)) return false;
  // The index tells apart trackers of one name, and the name catches declarations that were added
  // or removed in the meantime.
  if (index >= tables.size() || tables[index].name != name) {
    error = fileName_ + " no longer declares the tracker " + name + " there: reload it first";
    return false;
  }
  const TrackerTable& table = tables[index];
  if (!table.valid()) {
    error = "the table of " + name + " has no 64 hexadecimal digits: mend it in the file first";
    return false;
  }
  previous = table.digits;
  // Equal digits count as success without touching the file.
  if (digits == previous) return true;
  // Written in place: the file keeps its length, its other bytes and its inode.
  std::FILE* file = std::fopen(fileName_.c_str(), "r+b");
  if (file == nullptr) {
    error = fileName_ + " cannot be written: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fseek(file, static_cast<long>(table.digitsAt), SEEK_SET) == 0 &&
                       std::fwrite(digits.data(), 1, digits.size(), file) == digits.size();
  // Closed even after a failed write, and its result matters: buffered bytes may reach the file
  // only here, so a full disk can show up this late.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = fileName_ + " could not be written completely";
    return false;
  }
  return true;
}

bool TrackerTableEditor::setStep(size_t index, const std::string& name, int step, int level, std::string& error) {
  if (step < 0 || step >= kTrackerSteps || level < 0 || level >= kTrackerLevels) {
    error = "no such step or level";
    return false;
  }
  std::vector<TrackerTable> tables;
  if (!read(tables, error)) return false;
  // Checked before the table is used below; writeDigits compares the name.
  if (index >= tables.size()) {
    error = fileName_ + " no longer declares the tracker " + name + " there: reload it first";
    return false;
  }
  const std::string digits = digitsWithStep(tables[index], step, level);
  std::string previous;
  if (!writeDigits(index, name, digits, previous, error)) return false;
  // Setting a level the step already has leaves no entry, so undo never spends a call on it.
  if (previous != digits) undo_.push_back(Edit{index, name, previous});
  return true;
}

bool TrackerTableEditor::undo(std::string& error) {
  if (undo_.empty()) {
    error = "nothing to undo";
    return false;
  }
  const Edit edit = undo_.back();
  std::string replaced;
  // The entry is removed only after the write succeeded, so a failed undo can be tried again. The
  // digits it replaced are dropped: there is no redo.
  if (!writeDigits(edit.index, edit.name, edit.digits, replaced, error)) return false;
  undo_.pop_back();
  return true;
}
