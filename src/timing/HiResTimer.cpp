/*
 * Measures time as the difference of two nanosecond counts, unaffected by changes to the wall
 * clock. Call start before elapsed: until then startCount is 0 and the result counts from the
 * clock's own origin.
 */
#include "timing/HiResTimer.h"

#include <ctime>

#include "base/messages.h"

namespace {
constexpr int64_t kNanosecondsPerSecond = 1000000000;
}

HiResTimer::HiResTimer() {
  timespec resolution{};
  // The resolution itself is not used; the call only proves that the clock exists.
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) exitProcess(kExitNoTimer);
  frequency = kNanosecondsPerSecond;
  lastCount = readCounter();
}

int64_t HiResTimer::readCounter() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) exitProcess(kExitNoTimer);
  return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

int32_t HiResTimer::start() {
  lastCount = readCounter();
  startCount = static_cast<double>(lastCount);
  return 1;
}

double HiResTimer::elapsed() {
  lastCount = readCounter();
  return (static_cast<double>(lastCount) - startCount) / static_cast<double>(frequency);
}
