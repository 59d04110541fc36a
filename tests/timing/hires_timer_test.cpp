#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "timing/HiResTimer.h"

TEST(HiResTimer, MeasuresFromTheLastStart) {
  HiResTimer timer;
  timer.start();
  const double first = timer.elapsed();
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 0.5);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double second = timer.elapsed();
  EXPECT_GE(second, first + 0.015);  // elapsed does not restart
  timer.start();
  EXPECT_LT(timer.elapsed(), second);  // a restart measures from the new start
}
