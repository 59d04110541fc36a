/*
 * Maps time linearly to a value: with speed 2, start 1 and offset 3, time 4 gives (4 - 1) * 2 + 3
 * = 9.
 */
#include "functions/VLM_FnctTime.h"

#include "base/number_fields.h"

int32_t VLM_FnctTime::init(const std::string& params) {
  const int read = readNumbers(params, speed_, start_, offset_);
  noteNumbersRead(params, read, {{"speed", 'f', "1"}, {"start", 'f', "0"}, {"offset", 'f', "0"}});
  value_ = 0.0f;
  return 0;
}

void VLM_FnctTime::update(float time) {
  value_ = static_cast<float>((static_cast<double>(time) - start_) * speed_ + offset_);
}
