#pragma once
// Small tracker modules made on the spot.

#include <cstdint>
#include <vector>

// Two patterns in the order list 0, 1: rows 0..31 at speed 6 and tempo 125
// (a tick is 882 frames at 44100 Hz, a row 5292), from row 32 speed 3 (2646
// frames a row), from the second pattern tempo 150 (a tick 735 frames, a
// row 2205; the new tempo starts after that pattern's first tick).
std::vector<uint8_t> speedAndTempoChangingModule();

// The frame at which each row of that module begins, before the player's
// 16-frame blocks: pattern 0 row r, pattern 1 row r.
int64_t speedAndTempoRowStart(int32_t order, int32_t row);
