#include "math/correctly_rounded.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Function = double (*)(double);

struct Named {
  const char* name;
  Function fast;
  Function exact;
  int (*mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  bool (*doubleDouble)(double, double&, double&);
};

const Named kFunctions[] = {
    {"sin", correctly_rounded::sin, correctly_rounded::sinExact, mpfr_sin, correctly_rounded::sinDoubleDouble},
    {"cos", correctly_rounded::cos, correctly_rounded::cosExact, mpfr_cos, correctly_rounded::cosDoubleDouble},
};

// Arguments as the boxes make them: floats of a few tens of radians (phases
// times frequencies), doubles up to a few hundred (the wall's rows), and
// magnitudes over every binade the fast reduction takes.
std::vector<double> boxArguments(int32_t count, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> wide(-400.0, 400.0);
  std::uniform_int_distribution<int32_t> binade(-30, 20);
  std::vector<double> args;
  for (int32_t i = 0; i < count; ++i) {
    const double x = wide(random);
    switch (i % 3) {
      case 0:
        args.push_back(static_cast<float>(x / 4.0));
        break;
      case 1:
        args.push_back(x);
        break;
      default:
        args.push_back(std::ldexp(x / 400.0, binade(random)));
        break;
    }
  }
  return args;
}

std::string bitsDiffer(const char* name, double x, double got, double expected) {
  if (std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(expected)) return "";
  char text[160];
  std::snprintf(text, sizeof text, "%s(%a) = %a, got %a", name, x, expected, got);
  return text;
}

}  // namespace

// Arguments whose true result lies within a ten-millionth of an ulp of the
// midpoint between two doubles, found with MPFR among millions of floats in
// -100 .. 100: the fast evaluation cannot decide them, MPFR must.
TEST(CorrectlyRounded, HardCasesNearMidpointsAreRoundedAsMpfrRoundsThem) {
  const struct {
    int32_t function;  // index into kFunctions
    double x;
  } cases[] = {
      {0, -0x1.fc167p+4},  {0, -0x1.2a2086p+3}, {0, 0x1.330c5ep+5}, {0, 0x1.8b02eep+6}, {0, -0x1.d19da4p+5},
      {0, 0x1.e15b88p+2},  {0, 0x1.9706d4p+5},  {0, 0x1.a45636p+5}, {1, -0x1.789b1p+3}, {1, 0x1.d25bf8p+3},
      {1, 0x1.1e62bep+5},  {1, 0x1.e18bb6p+4},  {1, -0x1.56824ap+5}, {1, -0x1.fdf40ep+5}, {1, -0x1.58fep+6},
      {1, -0x1.1bc09ep+5},
  };
  for (const auto& c : cases) {
    const Named& f = kFunctions[c.function];
    const int64_t before = correctly_rounded::fallbackCount();
    EXPECT_EQ(bitsDiffer(f.name, c.x, f.fast(c.x), f.exact(c.x)), "");
    EXPECT_EQ(correctly_rounded::fallbackCount(), before + 1) << f.name << " " << c.x << " was decided fast";
  }
}

// Every result equals MPFR's correctly rounded one, and MPFR is seldom
// needed.
TEST(CorrectlyRounded, RandomArgumentsOfTheBoxesRangesAreRoundedAsMpfrRoundsThem) {
  const std::vector<double> args = boxArguments(1500000, 1u);
  for (const Named& f : kFunctions) {
    const int64_t before = correctly_rounded::fallbackCount();
    int32_t shown = 0;
    for (const double x : args) {
      const std::string difference = bitsDiffer(f.name, x, f.fast(x), f.exact(x));
      if (!difference.empty() && ++shown <= 5) ADD_FAILURE() << difference;
    }
    const int64_t fallbacks = correctly_rounded::fallbackCount() - before;
    // The bound's 2^-66 next to half spacings of 2^-53 .. 2^-54 of the value
    // leaves about one argument in 5 000 undecided.
    EXPECT_LT(fallbacks, static_cast<int64_t>(args.size()) / 2500) << f.name;
    RecordProperty(std::string(f.name) + "_fallbacks", std::to_string(fallbacks));
  }
}

// The single-precision forms (as std::sin(float) computes in float), over
// the floats the boxes pass: phases and angles of a few hundred radians.
TEST(CorrectlyRounded, RandomFloatArgumentsAreRoundedToFloatsAsMpfrRoundsThem) {
  std::mt19937 random(3u);
  std::uniform_real_distribution<float> wide(-400.0f, 400.0f);
  const int64_t before = correctly_rounded::fallbackCount();
  int32_t shown = 0;
  constexpr int32_t kCount = 1000000;
  for (int32_t i = 0; i < kCount; ++i) {
    const float x = i % 2 == 0 ? wide(random) : wide(random) / 64.0f;
    for (const bool cosine : {false, true}) {
      const float got = cosine ? correctly_rounded::cos(x) : correctly_rounded::sin(x);
      const float expected = cosine ? correctly_rounded::cosExact(x) : correctly_rounded::sinExact(x);
      if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(expected) && ++shown <= 5) {
        ADD_FAILURE() << std::hexfloat << (cosine ? "cos(" : "sin(") << x << ") = " << expected << ", got " << got;
      }
    }
  }
  // A float's spacing leaves the double-double far more room: hardly any
  // argument needs MPFR.
  EXPECT_LT(correctly_rounded::fallbackCount() - before, 2 * kCount / 100000);
}

// The bound the fast path rounds with holds with a wide margin: its double-
// double against MPFR at 160 bits.
TEST(CorrectlyRounded, DoubleDoublesAreFarMoreAccurateThanTheirBound) {
  const std::vector<double> args = boxArguments(200000, 2u);
  mpfr_t in, reference, sum;
  mpfr_init2(in, 53);
  mpfr_init2(reference, 160);
  mpfr_init2(sum, 160);
  for (const Named& f : kFunctions) {
    double worst = 0.0;
    for (const double x : args) {
      double hi = 0.0;
      double lo = 0.0;
      if (!f.doubleDouble(x, hi, lo)) continue;
      mpfr_set_d(in, x, MPFR_RNDN);
      f.mpfr(reference, in, MPFR_RNDN);
      mpfr_set_d(sum, hi, MPFR_RNDN);
      mpfr_add_d(sum, sum, lo, MPFR_RNDN);
      mpfr_sub(sum, sum, reference, MPFR_RNDN);
      const double error = std::fabs(mpfr_get_d(sum, MPFR_RNDN) / hi);
      if (error > worst) worst = error;
    }
    // Measured: 2^-69 for both.
    EXPECT_LT(worst, correctly_rounded::kErrorBound / 4) << f.name << ": 2^" << std::log2(worst);
  }
  mpfr_clear(in);
  mpfr_clear(reference);
  mpfr_clear(sum);
}

TEST(CorrectlyRounded, EdgesFollowMpfr) {
  const double edges[] = {0.0,    -0.0,         0x1p-1074, -0x1p-1022, 0x1.fffffffffffffp-27, 0x1p-26, 0x1p-27,
                          0x1p20, -0x1.000001p20, 1e22,      0x1.fffffffffffffp1023, INFINITY, -INFINITY, NAN};
  for (const Named& f : kFunctions) {
    for (const double x : edges) {
      const double got = f.fast(x);
      const double expected = f.exact(x);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << f.name << " " << x;
      } else {
        EXPECT_EQ(bitsDiffer(f.name, x, got, expected), "");
      }
    }
  }
}

TEST(CorrectlyRounded, HiIsKeptOnlyWhenTheBoundStaysInsideHalfTheSpacing) {
  const double ulp = 0x1p-52;  // spacing above 1; below 1 it is half that
  EXPECT_TRUE(correctly_rounded::roundsToHi(1.5, 0.0));
  EXPECT_TRUE(correctly_rounded::roundsToHi(1.5, 0.49 * ulp));
  EXPECT_FALSE(correctly_rounded::roundsToHi(1.5, 0.49999 * ulp));
  EXPECT_FALSE(correctly_rounded::roundsToHi(1.5, -0.5 * ulp));
  // A power of two: the smaller spacing below counts on both sides.
  EXPECT_TRUE(correctly_rounded::roundsToHi(1.0, -0.24 * ulp));
  EXPECT_FALSE(correctly_rounded::roundsToHi(1.0, 0.26 * ulp));
  EXPECT_FALSE(correctly_rounded::roundsToHi(0.0, 0.0));
  EXPECT_FALSE(correctly_rounded::roundsToHi(INFINITY, 0.0));
}
