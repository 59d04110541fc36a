/*
 * Reads numbers and words from a text one after another through sscanf, each read resuming at the
 * offset where the last one ended. The first failure latches, so later reads fail without touching
 * the text, and the offset stays where the unread field should stand. The checker's note relies on
 * that: it replays the successful reads to find the offending word and words a warning around it.
 */
#include "base/number_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "base/messages.h"

// An offset past the end is clamped to the terminating zero, so the first read sees an empty text
// and the count becomes -1.
NumberFields::NumberFields(const std::string& text, size_t from) : text_(text), at_(std::min(from, text.size())) {}

// One field with "%n" after it, so that the next field starts where this one
// ended, exactly as within one format string. `value` is written only when
// the field is read.
template <class T>
bool NumberFields::readField(const char* format, T* value) {
  if (stopped_) return false;
  int used = 0;
  const int got = std::sscanf(text_.c_str() + at_, format, value, &used);
  if (got != 1) {
    stopped_ = true;
    // Only a text that ends before its first field gives -1: reading two numbers from "" counts
    // -1, from "abc" 0 and from "12" 1.
    if (got < 0 && count_ == 0) count_ = -1;
    return false;
  }
  at_ += static_cast<size_t>(used);
  ++count_;
  return true;
}

template <class T>
bool NumberFields::readNumber(const char* format, T& value) {
  T field{};
  if (!readField(format, &field)) return false;
  value = field;
  return true;
}

bool NumberFields::read(int32_t& value) { return readNumber("%d%n", value); }
bool NumberFields::read(float& value) { return readNumber("%f%n", value); }
bool NumberFields::read(double& value) { return readNumber("%lf%n", value); }

bool NumberFields::readWord(char* buffer, int maxLength) {
  char format[24];
  // The width goes into the format itself: a maxLength of 31 gives "%31s%n".
  std::snprintf(format, sizeof format, "%%%ds%%n", maxLength);
  return readField(format, buffer);
}

bool readSaturatedInt(std::string_view word, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  if (i >= word.size() || word[i] < '0' || word[i] > '9') return false;
  int64_t magnitude = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    // The cap at 2^32 keeps the next multiplication by ten within 64 bits, yet lies beyond both
    // int32 limits, so "-99999999999" still ends at -2147483648.
    magnitude = std::min<int64_t>(magnitude * 10 + (word[i] - '0'), int64_t{1} << 32);
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
  return true;
}

namespace {

// "a", "a and b", "a, b and c" from all but the last and the last.
std::string listed(const std::string& allButLast, const std::string& last) {
  return allButLast.empty() ? last : allButLast + " and " + last;
}

}  // namespace

void noteNumbersRead(const std::string& params, int read, std::initializer_list<NumberField> fields) {
  if (!checking()) return;
  const int wanted = static_cast<int>(fields.size());
  if (read < 0) read = 0;
  if (read >= wanted) return;
  // The word where the first field left stands: past the fields read.
  NumberFields again(params);
  int index = 0;
  for (const NumberField& field : fields) {
    if (index++ >= read) break;
    int32_t whole = 0;
    float real = 0.0f;
    // The conversion must match the original read, or the position drifts: on "1.5", 'd' stops
    // before ".5" while 'f' takes it all.
    if (field.conversion == 'd') {
      again.read(whole);
    } else {
      again.read(real);
    }
  }
  size_t start = again.position();
  while (start < params.size() && std::isspace(static_cast<unsigned char>(params[start]))) ++start;
  size_t end = start;
  while (end < params.size() && !std::isspace(static_cast<unsigned char>(params[end]))) ++end;
  const std::string unreadable = params.substr(start, end - start);

  std::string names, values, lastName, lastValue;
  bool sameValue = true;
  int left = 0;
  index = 0;
  for (const NumberField& field : fields) {
    if (index++ < read) continue;
    // Names and values are appended one field late, so the last stays apart for "and". With b and
    // c left, both used as 0, the text becomes "b and c are missing, taken as 0"; with 0 and 1 it
    // ends "taken as 0 and 1".
    if (left++ > 0) {
      names += (names.empty() ? "" : ", ") + lastName;
      values += (values.empty() ? "" : ", ") + lastValue;
      sameValue = sameValue && lastValue == field.used;
    }
    lastName = std::string(field.name);
    lastValue = std::string(field.used);
  }
  const std::string what = listed(names, lastName) + (left > 1 ? " are" : " is");
  const std::string taken = sameValue ? lastValue : listed(values, lastValue);
  reportProblem(Severity::Warning, unreadable.empty() ? what + " missing, taken as " + taken
                                                      : "`" + unreadable + "` is no number: " + what + " taken as " +
                                                            taken + " (the fields after an unreadable one are not read)");
}
