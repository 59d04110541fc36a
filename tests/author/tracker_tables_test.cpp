/*
 * Finds the tracker tables declared in a script text and edits single steps of them in the file on
 * disk. findTrackerTables gives each table's name, its digits and their offset in the text;
 * TrackerTableEditor writes one level at a time and can undo its edits. The tests compare whole
 * files, so that a change outside the edited digit shows, and a refused edit must leave the file
 * as it was and nothing to undo.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "author/tracker_tables.h"
#include "support/test_support.h"

namespace {

// One hexadecimal digit per step, 64 in all: the levels 15, 8, 4 and 0, sixteen times over.
const std::string kTable = "F840F840F840F840F840F840F840F840F840F840F840F840F840F840F840F840";

std::string fileText(const std::string& fileName) {
  const std::vector<uint8_t> bytes = readBytes(fileName);
  return std::string(bytes.begin(), bytes.end());
}

// Puts the declarations into an otherwise empty script. They must end with a line break, or the
// closing tag would join the last of them.
std::string wrap(const std::string& functions) {
  return "; the demo\n[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\n" + functions +
         "[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\n[/CABLAGE]\n";
}

}  // namespace

TEST(TrackerTables, FoundAsTheLoaderReadsDeclarations) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases{
      {"two trackers among others", wrap("VLM_FnctSin s 1 0 1 0\nVLM_FnctTracker kick 1 0.35 0 " + kTable +
                                         "\nVLM_FnctTracker snare 0 1 0 " + kTable + " trailing words\n"),
       {"kick", "snare"}},
      {"Windows line ends", wrap("VLM_FnctTracker kick\t1 0.35 0 " + kTable + "\r\n"), {"kick"}},
      {"the name on the next line", wrap("VLM_FnctTracker\nkick 1 0.35 0 " + kTable + "\n"), {"kick"}},
      {"a tracker outside the section", "VLM_FnctTracker out 0 1 0 " + kTable + "\n" + wrap(""), {}},
      {"no table word", wrap("VLM_FnctTracker bare 0 1 0\n"), {}},
      {"a short table", wrap("VLM_FnctTracker short 0 1 0 F84\n"), {"short"}},
  };
  for (const Case& c : cases) {
    const std::vector<TrackerTable> tables = findTrackerTables(c.text);
    std::vector<std::string> names;
    for (const TrackerTable& table : tables) {
      names.push_back(table.name);
      // The offset counts from the start of the whole text, not of the section; the edit test
      // below relies on this to find a step's byte.
      EXPECT_EQ(c.text.substr(table.digitsAt, table.digits.size()), table.digits) << c.what;
    }
    EXPECT_EQ(names, c.names) << c.what;
  }
  const std::vector<TrackerTable> tables = findTrackerTables(wrap("VLM_FnctTracker short 0 1 0 F84\n"));
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_FALSE(tables[0].valid());
  // Three digits are too few for a valid table, yet its levels can be read: step 0 is F, or 15,
  // and a step past the last digit gives 0.
  EXPECT_EQ(tables[0].level(0), 15);
  EXPECT_EQ(tables[0].level(63), 0);
}

TEST(TrackerTables, AnEditChangesOnlyTheStepsByteAndUndoRestoresTheFile) {
  struct Case {
    const char* what;
    std::string text;
    size_t index;
    int step;
    int level;
    char written;
  };
  const std::string lower = "f840f840f840f840f840f840f840f840f840f840f840f840f840f840f840f840";
  // Each new level differs from the old digit, since setting the same level leaves nothing to
  // undo: in kTable step 1 is 8 and step 63 is 0. In the last case the word has 66 digits, of
  // which the first 64 are the steps.
  const std::vector<Case> cases{
      {"the first table", wrap("VLM_FnctTracker kick 1 0.35 0 " + kTable + "\nVLM_FnctTracker snare 0 1 0 " +
                               kTable + "\n"),
       0, 1, 12, 'C'},
      {"the second table, last step", wrap("VLM_FnctTracker kick 1 0.35 0 " + kTable +
                                           "\nVLM_FnctTracker snare 0 1 0 " + kTable + "\n"),
       1, 63, 15, 'F'},
      {"Windows line ends and tabs", wrap("VLM_FnctTracker\tkick 1 0.35 0 " + kTable + "\r\n"), 0, 5, 9, '9'},
      {"lower-case digits stay lower-case", wrap("VLM_FnctTracker kick 1 0.35 0 " + lower + "\n"), 0, 2, 10, 'a'},
      {"a longer word keeps its tail", wrap("VLM_FnctTracker kick 1 0.35 0 " + kTable + "77 ; note\n"), 0, 0, 0,
       '0'},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("demo.vlm", c.text);
    TrackerTableEditor editor(dir.file("demo.vlm"));
    std::vector<TrackerTable> tables;
    std::string error;
    ASSERT_TRUE(editor.read(tables, error)) << c.what;
    ASSERT_GT(tables.size(), c.index) << c.what;
    ASSERT_TRUE(editor.setStep(c.index, tables[c.index].name, c.step, c.level, error)) << c.what << ": " << error;
    const std::string edited = fileText(dir.file("demo.vlm"));
    // Checked first and fatally, because the loop below uses one index for both texts.
    ASSERT_EQ(edited.size(), c.text.size()) << c.what;
    const size_t at = tables[c.index].digitsAt + static_cast<size_t>(c.step);
    for (size_t i = 0; i < edited.size(); ++i) {
      if (i == at) {
        EXPECT_EQ(edited[i], c.written) << c.what;
      } else {
        ASSERT_EQ(edited[i], c.text[i]) << c.what << ": byte " << i << " changed";
      }
    }
    ASSERT_TRUE(editor.canUndo()) << c.what;
    ASSERT_TRUE(editor.undo(error)) << c.what << ": " << error;
    EXPECT_EQ(fileText(dir.file("demo.vlm")), c.text) << c.what;
    EXPECT_FALSE(editor.undo(error)) << c.what;
  }
}

TEST(TrackerTables, UndoGoesBackEditByEdit) {
  TempDir dir;
  const std::string text = wrap("VLM_FnctTracker kick 1 0.35 0 " + kTable + "\n");
  dir.write("demo.vlm", text);
  TrackerTableEditor editor(dir.file("demo.vlm"));
  std::string error;
  ASSERT_TRUE(editor.setStep(0, "kick", 3, 7, error));
  const std::string once = fileText(dir.file("demo.vlm"));
  ASSERT_TRUE(editor.setStep(0, "kick", 4, 1, error));
  ASSERT_TRUE(editor.setStep(0, "kick", 4, 1, error)) << "the same level again writes nothing to undo";
  // Had the repeated level been recorded, this undo would leave step 4 at 1 and the file would
  // differ from the first edit's.
  ASSERT_TRUE(editor.undo(error));
  EXPECT_EQ(fileText(dir.file("demo.vlm")), once);
  ASSERT_TRUE(editor.undo(error));
  EXPECT_EQ(fileText(dir.file("demo.vlm")), text);
  EXPECT_FALSE(editor.canUndo());
}

TEST(TrackerTables, AReadOnlyFileOrABrokenTableIsNotEdited) {
  struct Case {
    const char* what;
    std::string text;
    bool readOnly;
    std::string name;
    const char* says;
  };
  // Dropping the first digit leaves 63; putting a G in its place keeps the length at 64 but is no
  // hexadecimal digit. In the last case index 0 holds kick, so an edit meant for snare is refused.
  const std::vector<Case> cases{
      {"a read-only file", wrap("VLM_FnctTracker kick 1 0.35 0 " + kTable + "\n"), true, "kick", "read-only"},
      {"a table of 63 digits", wrap("VLM_FnctTracker kick 1 0.35 0 " + kTable.substr(1) + "\n"), false, "kick",
       "64 hexadecimal"},
      {"a table with a G", wrap("VLM_FnctTracker kick 1 0.35 0 G" + kTable.substr(1) + "\n"), false, "kick",
       "64 hexadecimal"},
      {"another name at that place", wrap("VLM_FnctTracker kick 1 0.35 0 " + kTable + "\n"), false, "snare",
       "no longer declares"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("demo.vlm", c.text);
    if (c.readOnly) {
      ASSERT_EQ(chmod(dir.file("demo.vlm").c_str(), 0444), 0);
    }
    TrackerTableEditor editor(dir.file("demo.vlm"));
    // A broken table does not make the editor read-only; setStep refuses it when the edit is
    // tried.
    EXPECT_EQ(editor.whyReadOnly().empty(), !c.readOnly) << c.what;
    std::string error;
    EXPECT_FALSE(editor.setStep(0, c.name, 0, 3, error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(fileText(dir.file("demo.vlm")), c.text) << c.what;
    EXPECT_FALSE(editor.canUndo()) << c.what;
  }
  TempDir dir;
  // An editor can be built for a file that does not exist; the error comes with the edit.
  TrackerTableEditor missing(dir.file("none.vlm"));
  std::string error;
  EXPECT_FALSE(missing.setStep(0, "kick", 0, 1, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}
