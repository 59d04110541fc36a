#pragma once
// The showcase's music: an original 4-channel module, about 92 seconds.
// It plays at speed 3 and 125 BPM: 8 rows to a beat, 16.67 rows a second,
// so a pattern of 64 rows lasts 3.84 s and a stream rendered from it follows
// the stream arithmetic at exactly 125 BPM.
//
// Order list and what the script follows (pattern = order position):
//   0-3   intro: pad and arpeggio
//   4-7   drums and bass come in
//   8-11  lead melody
//   12-13 break: pad and arpeggio
//   14-19 climax: everything
//   20-21 lead melody again
//   22-23 outro: pad alone

#include <cstdint>
#include <vector>

std::vector<uint8_t> makeShowcaseModule();

constexpr double kShowcaseBpm = 125.0;
constexpr int kShowcaseOrders = 24;
