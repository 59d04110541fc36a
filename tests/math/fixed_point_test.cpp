#include "math/fixed_point.h"

#include <gtest/gtest.h>

#include <limits>

// Truncation is the x86 conversion: toward zero, and INT32_MIN for NaN and
// for anything whose truncation leaves the 32-bit range.
TEST(FixedPointTest, TruncationTowardZeroAndOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {-0.5, 0},
      {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {1e20, INT32_MIN},
      {-1e20, INT32_MIN},
      {inf, INT32_MIN},
      {-inf, INT32_MIN},
      {nan, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(truncateToInt32(c.value), c.expected) << c.value;
}
