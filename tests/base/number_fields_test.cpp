/*
 * Holds the number readers to the results of sscanf: for each text, both must give the same count
 * and leave the same values. readNumbers reads a row of fields in one call, while a NumberFields
 * object is read field by field and keeps the count. The last two tests check a start offset and
 * the clamping of integers against fixed values instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/number_fields.h"

namespace {

// Texts that every field reader meets in scripts and settings, well formed
// or not: the fields must come out exactly as one sscanf call gives them.
const char* const kTexts[] = {
    "",        "   ",        "abc",         "12abc 5",       "1.5e 2",     "1e5x 3",    "-",          "+3 -4 +5",
    "99999999999 -99999999999 4294967297", "0x10 0x1p3 2",   "nan inf -inf", " 1\t2\n3 4", "1,2",      ".5 .5 .",
    "1. 2. 3.", "-0 -0.0 +0", "3.4028236e38 1e-46 5", "  7", "12 ", "1e 2", "e5 1",  "--1 2",    "1 - 2",
};

// Compares the bytes, because == would call NaN different from itself and -0 equal to +0, and the
// texts contain both.
template <class T>
void expectSameBits(T a, T b, const std::string& what) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what;
}

}  // namespace

TEST(NumberFields, ReadsIntegersAsOneSscanfCall) {
  for (const char* text : kTexts) {
    // Both sets start with the same marker values, so a field that is not read must keep its own:
    // "12abc 5" gives 12 and stops at the a, leaving 22 and 33.
    int32_t a = 11, b = 22, c = 33;
    int32_t x = 11, y = 22, z = 33;
    // A blank text gives EOF here, not 0 as "abc" does, and readNumbers has to return the same.
    const int expected = std::sscanf(text, "%d %d %d", &a, &b, &c);
    EXPECT_EQ(readNumbers(std::string(text), x, y, z), expected) << text;
    EXPECT_EQ(x, a) << text;
    EXPECT_EQ(y, b) << text;
    EXPECT_EQ(z, c) << text;
  }
}

TEST(NumberFields, ReadsFloatsAndDoublesAsOneSscanfCall) {
  for (const char* text : kTexts) {
    float a = 1.0f, b = 2.0f, c = 3.0f, d = 4.0f;
    float w = 1.0f, x = 2.0f, y = 3.0f, z = 4.0f;
    const int expected = std::sscanf(text, "%f %f %f %f", &a, &b, &c, &d);
    EXPECT_EQ(readNumbers(std::string(text), w, x, y, z), expected) << text;
    expectSameBits(w, a, text);
    expectSameBits(x, b, text);
    expectSameBits(y, c, text);
    expectSameBits(z, d, text);
    double e = 5.0, f = 5.0;
    EXPECT_EQ(readNumbers(std::string(text), f), std::sscanf(text, "%lf", &e)) << text;
    expectSameBits(f, e, text);
  }
}

// The tracker's fields: three numbers, then a word of at most 65 characters.
TEST(NumberFields, ReadsAWordAfterTheNumbersAsOneSscanfCall) {
  const std::string longWord(80, 'a');
  for (const std::string& text : {std::string("1 2 3 0123456789abcdef"), std::string("1 2 3"), "0 1.5 2 " + longWord,
                                  std::string("1 x 3 word"), std::string("1 2 3    ")}) {
    int32_t mode = 9, modeRead = 9;
    float amplitude = 1.0f, offset = 2.0f, amplitudeRead = 1.0f, offsetRead = 2.0f;
    // Zeroed, so that a word which is not read compares as empty.
    char word[66 + 1] = {}, wordRead[66 + 1] = {};
    const int expected = std::sscanf(text.c_str(), "%d %f %f %65s", &mode, &amplitude, &offset, word);
    // The chained reads stop at the first failure, as sscanf does: "1 x 3 word" gives a count of 1
    // and leaves the offset at 2.
    NumberFields fields(text);
    (fields.read(modeRead) && fields.read(amplitudeRead) && fields.read(offsetRead) && fields.readWord(wordRead, 65));
    EXPECT_EQ(fields.count(), expected) << text;
    EXPECT_EQ(modeRead, mode) << text;
    expectSameBits(amplitudeRead, amplitude, text);
    expectSameBits(offsetRead, offset, text);
    EXPECT_STREQ(wordRead, word) << text;
  }
}

TEST(NumberFields, StartsWhereAskedAndNotPastTheEnd) {
  const std::string text = "mode 42";
  int32_t value = 0;
  EXPECT_TRUE(NumberFields(text, 4).read(value));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(NumberFields(text, 100).read(value));
  EXPECT_EQ(NumberFields(text, 100).count(), 0);
}

TEST(NumberFields, SaturatedIntegersFromWords) {
  struct Case {
    const char* word;
    bool read;
    int32_t value;
  };
  // Reading stops at the first character after the digits, so -7x gives -7. A number beyond 32
  // bits becomes the nearest limit, and a word that does not start with a number leaves the value
  // alone.
  const Case cases[] = {{"12", true, 12},         {"-7x", true, -7},      {"+", false, 0},
                        {"x1", false, 0},         {"99999999999", true, 2147483647},
                        {"-99999999999", true, -2147483647 - 1}};
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(readSaturatedInt(c.word, value), c.read) << c.word;
    EXPECT_EQ(value, c.value) << c.word;
  }
}
