#pragma once
// Stopwatch over the system's monotonic high-resolution clock. Without such
// a clock the process ends at once with exit code 10.

#include <cstdint>

class HiResTimer {
 public:
  HiResTimer();
  virtual ~HiResTimer() = default;
  int32_t start();
  // Seconds since the last start; does not restart.
  double elapsed();

 private:
  int64_t readCounter();
  double startCount = 0.0;
  int64_t lastCount = 0;
  int64_t frequency = 0;  // counter ticks per second
};
