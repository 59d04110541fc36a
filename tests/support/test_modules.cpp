/*
 * Builds a two-pattern module whose speed and tempo change at known rows, and gives the frame at
 * which its rows begin, worked out by hand. The two functions must change together: moving an
 * effect or altering its parameter in the module makes the constants in the row formula wrong.
 */
#include "support/test_modules.h"

#include "content/mod_writer.h"

std::vector<uint8_t> speedAndTempoChangingModule() {
  ModModule module("timing");
  ModSample tone;
  tone.name = "tone";
  // Two silent samples, then a square wave that flips at multiples of 4; the loop starts after the
  // silence.
  for (int i = 0; i < 64; ++i) tone.data.push_back(static_cast<int8_t>(i < 2 ? 0 : ((i / 4) % 2 == 0 ? 40 : -40)));
  tone.loopStart = 2;
  tone.loopLength = 62;
  const int sample = module.addSample(tone);
  const int first = module.addPattern();
  const int second = module.addPattern();
  for (int row = 0; row < ModModule::kRows; row += 8) {
    ModNote& note = module.note(first, row, 0);
    note.sample = static_cast<uint8_t>(sample);
    note.period = ModModule::period(2, 0);
    module.note(second, row, 0) = note;
  }
  module.note(first, 32, 1).effect = 0xF;
  module.note(first, 32, 1).parameter = 3;  // speed 3
  module.note(second, 0, 1).effect = 0xF;
  module.note(second, 0, 1).parameter = 150;  // tempo 150
  module.setOrder({static_cast<uint8_t>(first), static_cast<uint8_t>(second)});
  return module.encode();
}

int64_t speedAndTempoRowStart(int32_t order, int32_t row) {
  // Row 32 starts at 32 * 5292 = 169344, and 32 further rows of 2646 end the pattern at 254016.
  if (order == 0) return row < 32 ? int64_t{5292} * row : 169344 + int64_t{2646} * (row - 32);
  // The new tempo takes over after the first tick of the second pattern's
  // first row: that row lasts 882 + 2 * 735 frames.
  return row == 0 ? 254016 : 254016 + 2352 + int64_t{2205} * (row - 1);
}
