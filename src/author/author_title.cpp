/*
 * Builds the title from left to right, with a dash before each part after the first. A module's
 * position is taken as given, while a stream's bar and beat are worked out from time and tempo.
 */
#include "author/author_title.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* kDash = " \u2014 ";  // em dash
constexpr double kBeatsPerBar = 4.0;

}  // namespace

std::string minutesSeconds(double time) {
  // The small addend keeps exact hundredths from falling one short: 0.29 * 100 comes out just
  // below 29 in floating point. Zero and negative times give 0.
  const int64_t hundredths = time > 0.0 ? static_cast<int64_t>(std::floor(time * 100.0 + 1e-6)) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
  return text;
}

std::string authorTitle(const AuthorTitle& title) {
  std::string text = "velmor" + std::string(kDash) + title.folder + kDash + minutesSeconds(title.time) + kDash;
  char where[48];
  if (title.module) {
    std::snprintf(where, sizeof where, "%d:%02d", title.position.pattern, title.position.row);
  } else {
    const double beats = title.time > 0.0 ? title.time * title.streamTempo / 60.0 : 0.0;
    const int64_t beat = static_cast<int64_t>(std::floor(beats));
    // At 120 beats per minute, 4.5 s is beat 9 from 0, shown as 9 / 4 + 1 = 3 and 9 % 4 + 1 = 2:
    // "3.2".
    std::snprintf(where, sizeof where, "%lld.%lld", static_cast<long long>(beat / 4 + 1),
                  static_cast<long long>(beat % static_cast<int64_t>(kBeatsPerBar) + 1));
  }
  text += where;
  if (title.paused) text += std::string(kDash) + "paused";
  if (title.looping) {
    text += std::string(kDash) + "loop " + minutesSeconds(title.loopStart) + "\u2013" + minutesSeconds(title.loopEnd);
  }
  return text;
}
