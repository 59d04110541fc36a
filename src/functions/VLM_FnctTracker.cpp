/*
 * Plays a table of 64 levels against the shared music row. init() parses mode, amplitude, offset
 * and the digit word, and returns 1 if the word does not begin with 64 hexadecimal digits.
 * update() then looks up the current row, holding its level or sliding towards the next one, and
 * value() returns the result.
 */
#include "functions/VLM_FnctTracker.h"

#include <cstdio>

#include "base/number_fields.h"

#include "base/messages.h"
#include "script/shared_state.h"

namespace {

constexpr int kTableSize = 64;

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Row remainder 64 as an index. Rows are never negative in practice; a
// negative one wraps into the table instead of reading outside it.
int32_t tableIndex(int32_t row) {
  const int32_t remainder = row % kTableSize;
  return remainder < 0 ? remainder + kTableSize : remainder;
}

}  // namespace

int32_t VLM_FnctTracker::init(const std::string& params) {
  // Zero-filled, so if an earlier field fails to read, the table loop stops at its first character
  // and init() returns 1.
  char word[kTableSize + 2] = {};
  NumberFields fields(params);
  (fields.read(mode_) && fields.read(amplitude_) && fields.read(offset_) && fields.readWord(word, kTableSize + 1));
  const int read = fields.count();
  // Capped at 3 because the fourth field is the digit word, which the loop below checks itself.
  noteNumbersRead(params, read < 3 ? read : 3, {{"mode", 'd', "0"}, {"amplitude", 'f', "0"}, {"offset", 'f', "0"}});
  if (read >= 1 && mode_ != 0 && mode_ != 1) {
    reportProblem(Severity::Warning, formatMessage("mode %d: only 0 (steps) and 1 (slides) exist; its value stays 0",
                                                   mode_));
  }
  for (int i = 0; i < kTableSize; ++i) {
    const int digit = hexDigitValue(word[i]);
    if (digit < 0) {
      if (checking()) {
        explainFailure(word[i] == '\0'
                           ? formatMessage("the row table has %d hexadecimal digits; it needs 64", i)
                           : formatMessage("the row table's character %d, `%c`, is no hexadecimal digit", i + 1, word[i]));
      }
      showParameterError(kTrackerInvalidMessage);
      return 1;
    }
    rowTable_[i] = digit;
  }
  return 0;
}

double VLM_FnctTracker::level(int32_t entry) const {
  // The factor is 1/15, so digit F gives the full amplitude and 0 gives 0.
  return rowTable_[entry] * 0.06666666666666667 * amplitude_;
}

void VLM_FnctTracker::update(float) {
  const MusicPosition& music = sharedState().music;
  const int32_t i = tableIndex(music.row);
  if (mode_ == 0) {
    value_ = static_cast<float>(level(i));
  } else if (mode_ == 1 && music.row == 63) {
    // The last row holds its level, since sliding on would head for entry 0.
    value_ = static_cast<float>(level(63) + offset_);
  } else if (mode_ == 1) {
    // At INT32_MAX the row is not advanced, as adding 1 would overflow.
    const int32_t j = tableIndex(music.row + (music.row < INT32_MAX ? 1 : 0));
    constexpr float kOneOver255 = 0.003921569f;
    const double fraction = music.rowFraction;
    // The weights add up to 255: fraction 0 gives level(i), 255 gives level(j), and 51 lies a
    // fifth of the way.
    value_ = static_cast<float>((level(i) * (255.0 - fraction) + level(j) * fraction) * kOneOver255 + offset_);
  }
}
