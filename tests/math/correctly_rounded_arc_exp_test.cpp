// atan2, atan, acos and exp against GNU MPFR's correctly rounded results.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "math/correctly_rounded.h"

namespace {

namespace cr = correctly_rounded;

// A pair of arguments (y, x) for atan2; the one-argument functions use x.
struct Args {
  double y;
  double x;
};

struct Function {
  const char* name;
  std::function<double(Args)> fast;
  std::function<double(Args)> exact;
};

const Function kAtan2{"atan2", [](Args a) { return cr::atan2(a.y, a.x); },
                      [](Args a) { return cr::atan2Exact(a.y, a.x); }};
const Function kAtan{"atan", [](Args a) { return cr::atan(a.x); }, [](Args a) { return cr::atanExact(a.x); }};
const Function kAcos{"acos", [](Args a) { return cr::acos(a.x); }, [](Args a) { return cr::acosExact(a.x); }};
const Function kExp{"exp", [](Args a) { return cr::exp(a.x); }, [](Args a) { return cr::expExact(a.x); }};

bool sameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

std::string describe(const Function& f, Args a, double got, double expected) {
  char text[200];
  std::snprintf(text, sizeof text, "%s(%a, %a) = %a, got %a", f.name, a.y, a.x, expected, got);
  return text;
}

// Compares every argument with MPFR; shows the first few differences and
// returns how many arguments needed MPFR.
int64_t expectAllRoundedAsMpfr(const Function& f, const std::vector<Args>& args) {
  const int64_t before = cr::fallbackCount();
  int32_t shown = 0;
  for (const Args a : args) {
    const double got = f.fast(a);
    const double expected = f.exact(a);
    if (!sameBits(got, expected) && ++shown <= 5) ADD_FAILURE() << describe(f, a, got, expected);
  }
  return cr::fallbackCount() - before;
}

// Arguments as the boxes make them, and spread over the binades the fast
// paths take.
std::vector<Args> atan2Arguments(int32_t count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> sphere(-5000.0, 5000.0);  // the ball's hit points
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);         // camera and mesh roll vectors
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int32_t> binade(-60, 60);
  std::vector<Args> args;
  // The voxel tunnel's whole polar table: integer offsets from its centre.
  for (int32_t row = 0; row < 256; row += 3) {
    for (int32_t col = 0; col < 512; col += 3) args.push_back({static_cast<double>(col - 255), row - 128.0});
  }
  for (int32_t i = 0; i < count; ++i) {
    switch (i % 3) {
      case 0:
        args.push_back({sphere(random), sphere(random)});
        break;
      case 1:
        args.push_back({unit(random), unit(random)});
        break;
      default:
        args.push_back({std::ldexp(mantissa(random), binade(random)), std::ldexp(mantissa(random), binade(random))});
        break;
    }
  }
  return args;
}

std::vector<Args> oneArgument(int32_t count, uint32_t seed, const std::function<double(std::mt19937_64&)>& draw) {
  std::mt19937_64 random(seed);
  std::vector<Args> args;
  for (int32_t i = 0; i < count; ++i) args.push_back({0.0, draw(random)});
  return args;
}

// atan: spread over every binade from 2^-30 to 2^62, both signs.
std::vector<Args> atanArguments(int32_t count, uint32_t seed) {
  return oneArgument(count, seed, [](std::mt19937_64& random) {
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int32_t> binade(-30, 62);
    return std::ldexp(mantissa(random), binade(random));
  });
}

// acos: the deformed ball's normalised radii (floats in 0 .. 1), and
// doubles over [-1, 1] crowding towards both ends.
std::vector<Args> acosArguments(int32_t count, uint32_t seed) {
  return oneArgument(count, seed, [](std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int32_t> binade(-56, 0);
    const double u = unit(random);
    switch (random() % 3) {
      case 0:
        return static_cast<double>(static_cast<float>(std::fabs(u)));
      case 1:
        return u;
      default:
        return std::copysign(1.0 - std::ldexp(std::fabs(u), binade(random)), u);
    }
  });
}

// exp: the explosion's falloffs exp(-reach^2), reach up to 2.3, and the
// whole range where the result is a normal double.
std::vector<Args> expArguments(int32_t count, uint32_t seed) {
  return oneArgument(count, seed, [](std::mt19937_64& random) {
    std::uniform_real_distribution<double> reach(0.0, 2.3);
    std::uniform_real_distribution<double> wide(-708.0, 709.0);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int32_t> binade(-60, 0);
    switch (random() % 3) {
      case 0: {
        const double r = reach(random);
        return -(r * r);
      }
      case 1:
        return wide(random);
      default:
        return std::ldexp(mantissa(random), binade(random));
    }
  });
}

}  // namespace

// Every result equals MPFR's, and MPFR is seldom needed: the bounds next
// to half spacings of 2^-53 .. 2^-54 leave about one argument in 5 000
// (2^-66) or 100 000 (2^-71) undecided.
TEST(CorrectlyRoundedArcExp, RandomArgumentsOfTheBoxesRangesAreRoundedAsMpfrRoundsThem) {
  const struct {
    const Function& function;
    std::vector<Args> args;
    int32_t mostFallbacksPerMillion;
  } cases[] = {
      {kAtan2, atan2Arguments(900000, 11u), 400},
      {kAtan, atanArguments(300000, 12u), 400},
      {kAcos, acosArguments(300000, 13u), 400},
      {kExp, expArguments(900000, 14u), 40},
  };
  for (const auto& c : cases) {
    const int64_t fallbacks = expectAllRoundedAsMpfr(c.function, c.args);
    EXPECT_LT(fallbacks * 1000000, static_cast<int64_t>(c.args.size()) * c.mostFallbacksPerMillion)
        << c.function.name << ": " << fallbacks;
    RecordProperty(std::string(c.function.name) + "_fallbacks", std::to_string(fallbacks));
  }
}

// Arguments whose true result lies within a millionth of an ulp of the
// midpoint between two doubles, found with MPFR among millions of float
// arguments (pairs in -1 .. 1 and -5000 .. 5000 for atan2, -100 .. 100 for
// atan, -1 .. 1 for acos, -20 .. 20 for exp): the fast evaluations cannot
// decide them, MPFR must.
TEST(CorrectlyRoundedArcExp, HardCasesNearMidpointsAreRoundedAsMpfrRoundsThem) {
  const struct {
    const Function& function;
    Args args;
  } cases[] = {
      {kAtan2, {-0x1.613fe6p-1, -0x1.83b842p-1}},
      {kAtan2, {-0x1.326ceap+10, -0x1.1471fcp+10}},
      {kAtan2, {0x1.e011f6p+11, -0x1.727348p+11}},
      {kAtan2, {-0x1.089fd6p-1, 0x1.75977ap-7}},
      {kAtan2, {0x1.26064ep+9, 0x1.1acc8ep+12}},
      {kAtan2, {-0x1.c380fp-4, -0x1.33996ep-4}},
      {kAtan, {0.0, -0x1.6944fap+3}},
      {kAtan, {0.0, 0x1.08703p+6}},
      {kAtan, {0.0, 0x1.42de9ep+4}},
      {kAtan, {0.0, -0x1.c37c06p+5}},
      {kAcos, {0.0, 0x1.018f96p-3}},
      {kAcos, {0.0, 0x1.7cafp-1}},
      {kAcos, {0.0, 0x1.43b788p-3}},
      {kAcos, {0.0, -0x1.3b33cap-2}},
      {kExp, {0.0, 0x1.60048p-3}},
      {kExp, {0.0, -0x1.fdeec6p+3}},
      {kExp, {0.0, 0x1.224644p+3}},
      {kExp, {0.0, -0x1.f2ced8p+3}},
  };
  for (const auto& c : cases) {
    const int64_t before = cr::fallbackCount();
    const double got = c.function.fast(c.args);
    const double expected = c.function.exact(c.args);
    EXPECT_TRUE(sameBits(got, expected)) << describe(c.function, c.args, got, expected);
    EXPECT_EQ(cr::fallbackCount(), before + 1) << describe(c.function, c.args, got, expected) << " was decided fast";
  }
}

// Zeros, infinities, NaNs, the ends of the domains and the ranges where
// the result is rounded without evaluation: the answers of IEEE 754 and
// C (quadrants and signed zeros for atan2, gradual underflow for exp).
TEST(CorrectlyRoundedArcExp, SpecialValuesGetTheIeeeAnswers) {
  constexpr double kInf = INFINITY;
  constexpr double kNan = NAN;
  constexpr double kPi = std::numbers::pi;
  constexpr double kHalfPi = std::numbers::pi / 2;  // both the nearest doubles
  constexpr double kQuarterPi = std::numbers::pi / 4;
  constexpr double kThreeQuartersPi = 0x1.2d97c7f3321d2p+1;
  const struct {
    const Function& function;
    Args args;
    double expected;
  } cases[] = {
      {kAtan2, {0.0, 0.0}, 0.0},
      {kAtan2, {-0.0, 0.0}, -0.0},
      {kAtan2, {0.0, -0.0}, kPi},
      {kAtan2, {-0.0, -0.0}, -kPi},
      {kAtan2, {0.0, -3.0}, kPi},
      {kAtan2, {-0.0, -3.0}, -kPi},
      {kAtan2, {-0.0, 3.0}, -0.0},
      {kAtan2, {2.0, 0.0}, kHalfPi},
      {kAtan2, {-2.0, -0.0}, -kHalfPi},
      {kAtan2, {kInf, kInf}, kQuarterPi},
      {kAtan2, {-kInf, kInf}, -kQuarterPi},
      {kAtan2, {kInf, -kInf}, kThreeQuartersPi},
      {kAtan2, {-kInf, -kInf}, -kThreeQuartersPi},
      {kAtan2, {kInf, 5.0}, kHalfPi},
      {kAtan2, {5.0, kInf}, 0.0},
      {kAtan2, {-5.0, -kInf}, -kPi},
      {kAtan2, {1.0, 1.0}, kQuarterPi},
      {kAtan2, {-1.0, -1.0}, -kThreeQuartersPi},
      {kAtan2, {kNan, 1.0}, kNan},
      {kAtan2, {1.0, kNan}, kNan},
      {kAtan2, {0x1p-1074, 1.0}, 0x1p-1074},
      {kAtan2, {1.0, 0x1p-1074}, kHalfPi},
      {kAtan2, {0x1p1023, 0x1p-1022}, kHalfPi},
      {kAtan, {0.0, 0.0}, 0.0},
      {kAtan, {0.0, -0.0}, -0.0},
      {kAtan, {0.0, 0x1p-1074}, 0x1p-1074},
      {kAtan, {0.0, 1.0}, kQuarterPi},
      {kAtan, {0.0, -kInf}, -kHalfPi},
      {kAtan, {0.0, 0x1p61}, kHalfPi},
      {kAtan, {0.0, kNan}, kNan},
      {kAcos, {0.0, 1.0}, 0.0},
      {kAcos, {0.0, -1.0}, kPi},
      {kAcos, {0.0, 0.0}, kHalfPi},
      {kAcos, {0.0, -0x1p-60}, kHalfPi},
      {kAcos, {0.0, 0.5}, 0x1.0c152382d7366p+0},
      {kAcos, {0.0, 0x1.0000000000001p0}, kNan},
      {kAcos, {0.0, -kInf}, kNan},
      {kAcos, {0.0, kNan}, kNan},
      {kExp, {0.0, 0.0}, 1.0},
      {kExp, {0.0, -0.0}, 1.0},
      {kExp, {0.0, 0x1.fffffffffffffp-54}, 1.0},
      {kExp, {0.0, 0x1p-53}, 0x1.0000000000001p0},
      {kExp, {0.0, -0x1p-54}, 1.0},
      {kExp, {0.0, -0x1.0000000000001p-54}, 0x1.fffffffffffffp-1},
      {kExp, {0.0, 1.0}, std::numbers::e},
      {kExp, {0.0, kInf}, kInf},
      {kExp, {0.0, -kInf}, 0.0},
      {kExp, {0.0, kNan}, kNan},
      {kExp, {0.0, 710.0}, kInf},
      {kExp, {0.0, 0x1.62e42fefa39efp+9}, 0x1.fffffffffff2ap+1023},
      {kExp, {0.0, -745.2}, 0.0},
      {kExp, {0.0, -745.0}, 0x1p-1074},
      {kExp, {0.0, -0x1.74385446d71c3p+9}, 0x1p-1074},
  };
  for (const auto& c : cases) {
    const double got = c.function.fast(c.args);
    EXPECT_TRUE(sameBits(got, c.expected)) << describe(c.function, c.args, got, c.expected);
    EXPECT_TRUE(sameBits(c.function.exact(c.args), c.expected))
        << "MPFR: " << describe(c.function, c.args, got, c.expected);
  }
}

// Gradual underflow: exp's results among the subnormals are the nearest
// multiples of 2^-1074, not 53-bit roundings rounded again.
TEST(CorrectlyRoundedArcExp, SubnormalResultsAreRoundedToTheSubnormalGrid) {
  mpfr_t in, value;
  mpfr_init2(in, 53);
  mpfr_init2(value, 200);
  std::mt19937_64 random(21u);
  std::uniform_real_distribution<double> deep(-745.1, -708.4);
  for (int32_t i = 0; i < 2000; ++i) {
    const double x = deep(random);
    mpfr_set_d(in, x, MPFR_RNDN);
    mpfr_exp(value, in, MPFR_RNDN);
    mpfr_mul_2si(value, value, 1074, MPFR_RNDN);
    mpfr_rint(value, value, MPFR_RNDN);  // the nearest multiple, ties to even
    const double expected = std::ldexp(mpfr_get_d(value, MPFR_RNDN), -1074);
    const double got = cr::exp(x);
    ASSERT_TRUE(sameBits(got, expected)) << std::hexfloat << "exp(" << x << ") = " << expected << ", got " << got;
  }
  mpfr_clear(in);
  mpfr_clear(value);
}

// The bounds the fast paths round with hold with a wide margin: their
// double-doubles against MPFR at 160 bits.
TEST(CorrectlyRoundedArcExp, DoubleDoublesAreFarMoreAccurateThanTheirBounds) {
  using Reference = std::function<void(mpfr_t, Args, mpfr_t, mpfr_t)>;
  const struct {
    const char* name;
    std::vector<Args> args;
    std::function<bool(Args, double&, double&)> doubleDouble;
    Reference reference;
    double bound;
  } cases[] = {
      {"atan2", atan2Arguments(100000, 31u),
       [](Args a, double& h, double& l) { return cr::atan2DoubleDouble(a.y, a.x, h, l); },
       [](mpfr_t out, Args a, mpfr_t y, mpfr_t x) {
         mpfr_set_d(y, a.y, MPFR_RNDN);
         mpfr_set_d(x, a.x, MPFR_RNDN);
         mpfr_atan2(out, y, x, MPFR_RNDN);
       },
       cr::kArcErrorBound},
      {"acos", acosArguments(100000, 32u), [](Args a, double& h, double& l) { return cr::acosDoubleDouble(a.x, h, l); },
       [](mpfr_t out, Args a, mpfr_t, mpfr_t x) {
         mpfr_set_d(x, a.x, MPFR_RNDN);
         mpfr_acos(out, x, MPFR_RNDN);
       },
       cr::kArcErrorBound},
      {"exp", expArguments(100000, 33u), [](Args a, double& h, double& l) { return cr::expDoubleDouble(a.x, h, l); },
       [](mpfr_t out, Args a, mpfr_t, mpfr_t x) {
         mpfr_set_d(x, a.x, MPFR_RNDN);
         mpfr_exp(out, x, MPFR_RNDN);
       },
       cr::kExpErrorBound},
  };
  mpfr_t y, x, reference, sum;
  mpfr_init2(y, 53);
  mpfr_init2(x, 53);
  mpfr_init2(reference, 160);
  mpfr_init2(sum, 160);
  for (const auto& c : cases) {
    double worst = 0.0;
    for (const Args a : c.args) {
      double hi = 0.0;
      double lo = 0.0;
      if (!c.doubleDouble(a, hi, lo)) continue;
      c.reference(reference, a, y, x);
      mpfr_set_d(sum, hi, MPFR_RNDN);
      mpfr_add_d(sum, sum, lo, MPFR_RNDN);
      mpfr_sub(sum, sum, reference, MPFR_RNDN);
      worst = std::max(worst, std::fabs(mpfr_get_d(sum, MPFR_RNDN) / hi));
    }
    EXPECT_LT(worst, c.bound / 8) << c.name << ": 2^" << std::log2(worst);
    RecordProperty(std::string(c.name) + "_worst_log2", std::to_string(std::log2(worst)));
  }
  mpfr_clear(y);
  mpfr_clear(x);
  mpfr_clear(reference);
  mpfr_clear(sum);
}

// The texel of an angle, as the ball takes it: the same integer as the
// correctly rounded arc tangent gives, for hit points all round the ball
// and for points whose angle lies right at a step of the texel (where only
// the exact angle can tell).
TEST(CorrectlyRoundedArcExp, TruncatedAnglesAreThoseOfTheCorrectlyRoundedAngle) {
  const double kScale = 16777216.0;
  const double kDivisor = static_cast<float>(std::numbers::pi);
  auto expected = [&](double y, double x) {
    const double w = std::fabs(cr::atan2(y, x)) * kScale / kDivisor;
    return static_cast<int32_t>(w);
  };
  std::vector<Args> args = atan2Arguments(300000, 41u);
  for (const int32_t step : {1, 2, 255, 4096, 65535, 1000003, 4194304, 8388607, 8388608, 12345678, 16777215}) {
    const double angle = step * kDivisor / kScale;
    for (const double sign : {1.0, -1.0}) {
      for (const double radius : {1.0, 4999.5, 0x1p-30}) {
        args.push_back({sign * radius * cr::sin(angle), radius * cr::cos(angle)});
        args.push_back({sign * std::nextafter(radius * cr::sin(angle), 0.0), radius * cr::cos(angle)});
      }
    }
  }
  args.push_back({0.0, -1.0});
  args.push_back({-0.0, 2.0});
  args.push_back({INFINITY, -INFINITY});
  int32_t shown = 0;
  int32_t atSteps = 0;
  for (const Args a : args) {
    const int32_t want = expected(a.y, a.x);
    const int32_t got = cr::truncatedAngle(a.y, a.x, kScale, kDivisor);
    if (got != want && ++shown <= 5)
      ADD_FAILURE() << std::hexfloat << "(" << a.y << ", " << a.x << "): " << want << ", got " << got;
    const double w = std::fabs(cr::atan2(a.y, a.x)) * kScale / kDivisor;
    if (std::fabs(w - std::round(w)) < 0x1p-20) ++atSteps;
  }
  // The table's points do lie at steps.
  EXPECT_GT(atSteps, 50);
}
