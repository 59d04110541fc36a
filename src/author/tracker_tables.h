#pragma once
// The row tables of a script's VLM_FnctTracker functions, found in the
// script file's own bytes, and edited there: a change rewrites the 64 digits
// of one table in place, so every other byte of the file stays as it was
// (line ends, blanks, comments, the case of the digits). Each edit is kept
// so that it can be undone, which writes the old digits back.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kTrackerSteps = 64;
constexpr int kTrackerLevels = 16;  // one hexadecimal digit a step

struct TrackerTable {
  std::string name;
  size_t digitsAt = 0;  // offset of the table word in the file
  std::string digits;   // its first 64 characters (fewer when it is shorter)
  // 64 hexadecimal digits: only then can the table be edited.
  bool valid() const;
  // The step's level, 0..15 (0 for a step that is no digit).
  int level(int step) const;
};

// Every VLM_FnctTracker declared in the "[VLM_Fonction]" section, in order,
// read as the script loader reads declarations: a word that begins with
// "VLM_" starts one, the next word is its name and the rest of the name's
// line its parameters, whose fourth word is the table.
std::vector<TrackerTable> findTrackerTables(std::string_view text);

// The table's digits with one step set to `level` (0..15), written in the
// case the table already uses for its letters.
std::string digitsWithStep(const TrackerTable& table, int step, int level);

// Edits the tables of one script file and undoes the edits.
class TrackerTableEditor {
 public:
  explicit TrackerTableEditor(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& fileName() const { return fileName_; }

  // The file's tables as it stands now; false (and why) when it cannot be read.
  bool read(std::vector<TrackerTable>& tables, std::string& error) const;
  // "" when the file can be edited, else why not (a read-only file or folder).
  std::string whyReadOnly() const;
  // Sets step `step` of the `index`-th table, which must still be named
  // `name`, to `level`. False, with the reason, when nothing was written.
  bool setStep(size_t index, const std::string& name, int step, int level, std::string& error);
  // Writes back the digits the last edit replaced; false when there is
  // nothing to undo or the file no longer holds that table.
  bool undo(std::string& error);
  bool canUndo() const { return !undo_.empty(); }

 private:
  bool writeDigits(size_t index, const std::string& name, const std::string& digits, std::string& previous,
                   std::string& error);

  struct Edit {
    size_t index = 0;
    std::string name;
    std::string digits;  // what stood there before
  };
  std::string fileName_;
  std::vector<Edit> undo_;
};
