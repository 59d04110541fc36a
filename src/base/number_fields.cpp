#include "base/number_fields.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/messages.h"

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
    magnitude = std::min<int64_t>(magnitude * 10 + (word[i] - '0'), int64_t{1} << 32);
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
  return true;
}

void noteNumbersRead(std::string_view keyword, int read, std::initializer_list<std::string_view> names) {
  if (!checking()) return;
  const int wanted = static_cast<int>(names.size());
  if (read < 0) read = 0;
  if (read >= wanted) return;
  std::string all, missing;
  int i = 0;
  for (const std::string_view name : names) {
    all += (i > 0 ? " " : "") + std::string(name);
    if (i >= read) missing += (missing.empty() ? "" : ", ") + std::string(name);
    ++i;
  }
  reportProblem(Severity::Error, "`" + std::string(keyword) + "` needs " + std::to_string(wanted) +
                                     " numbers (" + all + "); missing or unreadable: " + missing);
}
