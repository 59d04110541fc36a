/*
 * Pins down how the settings file is split into sections, keys and values, and what the getters do
 * with them. Each test writes a small file, builds an IniFile from it and asks for values by
 * section and key. A getter reports a missing key through its return value and leaves the caller's
 * variable alone, so defaults survive. Invalid files end the process from the constructor, and are
 * therefore tried in a child process.
 */
#include <gtest/gtest.h>

#include "script/IniFile.h"
#include "support/test_support.h"

namespace {

struct IniFixture : ::testing::Test {
  TempDir dir;
  IniFile make(const std::string& content) {
    dir.write("Engine.ini", content);
    return IniFile(dir.file("Engine.ini"));
  }
};

// The marker text survives if the key isn't found, which tells a missing key from one with an
// empty value.
std::string stringOf(const IniFile& ini, const std::string& section, const std::string& key) {
  std::string out = "<untouched>";
  ini.getString(section, key, out);
  return out;
}

}  // namespace

TEST_F(IniFixture, KeyLinesQuotesAndHeaders) {
  const IniFile ini = make(
      "  junk [OPTIONS] trailing words\n"
      "ShowInfos = 1\n"
      "Compact=7\n"
      "StartImage = \"my start=image.jpg\"\n"
      "\"quoted first\" second\n"
      "; comment\n"
      "Lonely\n"
      "Open = \"no end\n"
      "Twice 1\n"
      "Twice 2\n");
  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"ShowInfos", "1"},
      {"Compact", "7"},                                // no blanks around "="
      {"StartImage", "my start image.jpg"},            // "=" inside quotes becomes a blank
      {"\"quoted", "first\""},                         // a quote as first character splits into words
      {";", "comment"},                                // no comment syntax
      {"Lonely", ""},                                  // single word: empty value
      {"Open", "no end"},                              // missing closing quote: to the end of the line
      {"Twice", "2"},                                  // the later line wins
  };
  for (const Case& c : cases) EXPECT_EQ(stringOf(ini, "[OPTIONS]", c.key), c.value) << c.key;
  EXPECT_EQ(stringOf(ini, "[OPTIONS]", "Missing"), "<untouched>");
  EXPECT_EQ(stringOf(ini, "OPTIONS", "ShowInfos"), "<untouched>");  // names keep their brackets
}

// The return value says whether the key exists, 0 for found and 1 for missing, not whether its
// value was a number.
TEST_F(IniFixture, NumbersAreReadFromTheStartOfTheValue) {
  const IniFile ini = make("[A]\nn 12abc\nbad abc\nneg -5\nreal 1.5e2\n");
  int32_t n = 99;
  EXPECT_EQ(ini.getInt("[A]", "n", n), 0);
  EXPECT_EQ(n, 12);
  n = 99;
  EXPECT_EQ(ini.getInt("[A]", "bad", n), 0);  // found, not a number: unchanged
  EXPECT_EQ(n, 99);
  EXPECT_EQ(ini.getInt("[A]", "nothing", n), 1);
  EXPECT_EQ(ini.getInt("[A]", "neg", n), 0);
  EXPECT_EQ(n, -5);
  double d = 0.0;
  EXPECT_EQ(ini.getDouble("[A]", "real", d), 0);
  EXPECT_DOUBLE_EQ(d, 150.0);
}

// The two sections are not merged: once the later one exists, onlyFirst can't be reached any more.
TEST_F(IniFixture, LaterSectionOfTheSameNameHidesTheEarlierOne) {
  const IniFile ini = make("[S]\nonlyFirst 1\nshared 1\n\n[T]\nt 1\n[S]\nshared 2\n");
  EXPECT_EQ(stringOf(ini, "[S]", "shared"), "2");
  EXPECT_EQ(stringOf(ini, "[S]", "onlyFirst"), "<untouched>");
  EXPECT_EQ(stringOf(ini, "[T]", "t"), "1");
}

TEST_F(IniFixture, LongLinesAreSplitAndLongTextIsCut) {
  const std::string longKey(300, 'k');
  // "first " and 505 x fill exactly 511 characters, so the 89 y start a line of their own and
  // become a key without a value.
  const std::string longValue(300, 'v');  // each on its own line: together they would pass 511
  // A 600-character line is read as two key lines (511 + 89 characters).
  const std::string longLine = "first " + std::string(505, 'x') + std::string(89, 'y');
  const IniFile ini = make("[" + std::string(300, 's') + "]\n" + longKey + " k\nv " + longValue + "\n" + longLine + "\n");
  // The cut also drops the closing bracket, so the section is found by "[" and 254 letters.
  const std::string section = "[" + std::string(254, 's');  // cut to 255 characters
  EXPECT_EQ(stringOf(ini, section, longKey.substr(0, 255)), "k");
  EXPECT_EQ(stringOf(ini, section, "v"), longValue.substr(0, 255));
  EXPECT_EQ(stringOf(ini, section, "first"), std::string(255, 'x'));
  EXPECT_EQ(stringOf(ini, section, std::string(89, 'y')), "");
}

TEST_F(IniFixture, InvalidFilesStopWithExitCodeOne) {
  // The first file has a key before any section, the second a header without its closing bracket.
  dir.write("noheader.ini", "\n  \nKey 1\n[A]\n");
  dir.write("unclosed.ini", "[A]\nk 1\n[B\n");
  EXPECT_EXIT(IniFile(dir.file("noheader.ini")), ::testing::ExitedWithCode(1),
              "non valide!! vérifier les noms de section");
  EXPECT_EXIT(IniFile(dir.file("unclosed.ini")), ::testing::ExitedWithCode(1), "ERREUR");
  EXPECT_EXIT(IniFile(dir.file("absent.ini")), ::testing::ExitedWithCode(1), "absent.ini introuvable!!");
}
