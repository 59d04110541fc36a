/*
 * Maps the shared music position, not the time argument, linearly to a value.
 */
#include "functions/VLM_FnctTime2.h"

#include "base/number_fields.h"

#include "script/shared_state.h"

int32_t VLM_FnctTime2::init(const std::string& params) {
  const int read = readNumbers(params, speed_, start_, offset_);
  noteNumbersRead(params, read, {{"speed", 'f', "1"}, {"start", 'f', "0"}, {"offset", 'f', "0"}});
  value_ = 0.0f;
  return 0;
}

void VLM_FnctTime2::update(float) {
  const MusicPosition& music = sharedState().music;
  // Row 32 with fraction 128 makes 32.5 rows, which the next line scales to 0.5078125 before
  // start, speed and offset apply.
  const double rows = music.row + music.rowFraction * 0.00390625;
  value_ = static_cast<float>((rows * 0.015625 - start_) * speed_ + offset_);
}
