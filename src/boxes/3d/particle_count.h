#pragma once
// The particle count of both particle boxes: the leading decimal integer of
// the first word of the parameter text.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "script/TextReader.h"

// Above this the swarm would cost more memory and time per frame than any
// demo can use; larger counts are cut to it.
constexpr int32_t kMaxParticles = 65536;

// Digits after an optional sign; anything after them is ignored. A text
// without a number or a negative count gives 0 particles.
inline int32_t parseParticleCount(const std::string& params) {
  TextReader reader(params);
  const std::string_view word = reader.readWord(params.size());
  size_t at = 0;
  bool negative = false;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
  const size_t firstDigit = at;
  int64_t count = 0;
  for (; at < word.size() && word[at] >= '0' && word[at] <= '9'; ++at) {
    count = count * 10 + (word[at] - '0');
    if (count > kMaxParticles) count = kMaxParticles + 1;  // no overflow on long digit runs
  }
  if (at == firstDigit) {
    reportProblem(Severity::Error, "no particle count: the swarm has no particles");
  } else if (negative) {
    reportProblem(Severity::Error, "a negative particle count: the swarm has no particles");
  } else if (count == 0) {
    reportProblem(Severity::Error, "a particle count of 0: the swarm has no particles");
  } else if (count > kMaxParticles) {
    reportProblem(Severity::Warning, "more than 65536 particles: the swarm is cut to 65536");
  }
  if (negative) return 0;
  return count > kMaxParticles ? kMaxParticles : static_cast<int32_t>(count);
}
