#include "math/vector_trig/vector_trig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "boxes/procedural/VLM_BoxFDVoxel.h"
#include "boxes/procedural/camera_basis.h"
#include "support/kernel_tiers.h"

namespace {

// splitmix64: a fixed sequence of 64-bit words, the same on every platform.
class Bits {
 public:
  explicit Bits(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

// Magnitudes spread evenly over the binades 2^lowest ... 2^(highest + 1),
// random mantissas, both signs.
std::vector<double> logUniform(int32_t count, int32_t lowest, int32_t highest, uint64_t seed) {
  Bits bits(seed);
  std::vector<double> values;
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t word = bits.next();
    const int64_t exponent = lowest + static_cast<int64_t>((word >> 53) % static_cast<uint64_t>(highest - lowest + 1));
    const uint64_t pattern = (static_cast<uint64_t>(exponent + 1023) << 52) | (word & 0xFFFFFFFFFFFFFull);
    const double value = std::bit_cast<double>(pattern);
    values.push_back((word >> 52) & 1 ? -value : value);
  }
  return values;
}

// The doubles nearest m pi/4 and four ulps either side, both signs: small m
// one by one and large m (up to 2^20 in magnitude) at random. Near odd
// multiples of pi/4 the reduction changes quadrant; near the others the
// result is near 0 or 1.
std::vector<double> nearMultiplesOfQuarterPi() {
  const long double quarterPi = 0.785398163397448309615660845819875721L;
  std::vector<int64_t> multiples;
  for (int64_t m = 1; m <= 2000; ++m) multiples.push_back(m);
  Bits bits(7);
  for (int32_t i = 0; i < 2000; ++i) multiples.push_back(1 + static_cast<int64_t>(bits.next() % 1335000));
  std::vector<double> values;
  for (const int64_t m : multiples) {
    const double centre = static_cast<double>(static_cast<long double>(m) * quarterPi);
    double below = centre;
    double above = centre;
    for (int32_t step = 0; step < 4; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
      values.insert(values.end(), {below, above, -below, -above});
    }
    values.insert(values.end(), {centre, -centre});
  }
  return values;
}

// The height field's arguments as the wall box forms them, for phases
// 0 ... 200: the first sample at the hit on the plane, the second at the
// point moved towards the camera.
std::vector<double> wallArguments(float phaseStep) {
  constexpr double kWave = 0.0030303030303030303;
  std::vector<double> values;
  for (float t = 0.0f; t <= 200.0f; t += phaseStep) {
    const Vec3f cam = VLM_BoxFDVoxel::cameraPosition(t);
    CameraBasisState state;
    const CameraAxes axes = buildCameraBasis(state, VLM_BoxFDVoxel::forwardAt(t), 0.0);
    for (int32_t gy = 0; gy <= 256; gy += 8) {
      for (int32_t gx = 0; gx <= 512; gx += 8) {
        const Vec3f n = nodeRay(axes, gx, gy);
        if (n.y == 0.0f) continue;
        const double along = ((n.y > 0.0f ? 1000.0 : -1000.0) - cam.y) / n.y;
        const double hx = n.x * along + cam.x;
        const double hz = n.z * along + cam.z;
        const double sineArg = kWave * hz + 0.0;
        const double cosineArg = kWave * hx + 0.0;
        const double r = 100.0 * std::sin(sineArg) * std::cos(cosineArg) / cam.y;
        values.insert(values.end(), {sineArg, cosineArg, kWave * (hx + (cam.x - hx) * r) + 0.0,
                                     kWave * (hz + (cam.z - hz) * r) + 0.0});
      }
    }
  }
  return values;
}

std::vector<double> edgeArguments() {
  const double inf = std::numeric_limits<double>::infinity();
  const double subnormal = std::numeric_limits<double>::denorm_min();
  std::vector<double> values = {0.0,
                                subnormal,
                                1e-310,
                                std::numeric_limits<double>::min(),
                                0x1p-20,
                                std::nextafter(0x1p-20, 0.0),
                                0x1p-30,
                                0.5,
                                1.0,
                                0x1p20,
                                std::nextafter(0x1p20, 0.0),
                                std::nextafter(0x1p20, inf),
                                0x1p21,
                                1e22,
                                1e300,
                                std::numeric_limits<double>::max(),
                                inf,
                                std::numeric_limits<double>::quiet_NaN()};
  const size_t positive = values.size();
  for (size_t i = 0; i < positive; ++i) values.push_back(-values[i]);
  return values;
}

// Runs the arguments through a tier of sines / cosines in chunks of varied
// lengths (every tail length, and more than one block of the vector
// tiers') and describes the first values that differ in any bit from the
// scalar function's.
std::string differencesFromTheScalar(const std::vector<double>& args, bool cosine, vector_trig::ValuesEntry tier) {
  std::vector<double> expected(args.size());
  if (cosine) {
    vector_trig::cosinesPlain(args.data(), expected.data(), static_cast<int32_t>(args.size()));
  } else {
    vector_trig::sinesPlain(args.data(), expected.data(), static_cast<int32_t>(args.size()));
  }
  std::vector<double> got(args.size());
  const int32_t chunks[] = {68, 1, 7, 2, 13, 3, 64, 5, 9, 4, 11, 6, 8, 10, 12, 15, 17, 24, 29, 31, 90, 200, 1000};
  size_t start = 0;
  for (size_t c = 0; start < args.size(); ++c) {
    const int32_t length =
        static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(chunks[c % std::size(chunks)]), args.size() - start));
    tier(args.data() + start, got.data() + start, length);
    start += static_cast<size_t>(length);
  }
  std::ostringstream out;
  int32_t shown = 0;
  for (size_t i = 0; i < args.size() && shown < 5; ++i) {
    if (std::bit_cast<uint64_t>(got[i]) != std::bit_cast<uint64_t>(expected[i])) {
      out << std::hexfloat << (cosine ? "cos(" : "sin(") << args[i] << ") = " << expected[i] << ", got " << got[i]
          << "\n";
      ++shown;
    }
  }
  return out.str();
}

}  // namespace

TEST(VectorTrig, SinesAndCosinesAreTheScalarFunctionsToTheBit) {
  const struct {
    const char* name;
    std::vector<double> args;
  } sets[] = {
      {"log-uniform 2^-30 .. 2^21", logUniform(800000, -30, 20, 1)},
      {"near multiples of pi/4", nearMultiplesOfQuarterPi()},
      {"the wall's arguments", wallArguments(0.8f)},
      {"zeros, subnormals, edges of the range, huge, infinite, NaN", edgeArguments()},
  };
  std::string skips;  // the same tiers for sines and cosines
  for (const bool cosine : {false, true}) {
    const auto& tiers = cosine ? vector_trig::cosinesTable() : vector_trig::sinesTable();
    const TierSkips skipped = forEveryTier(tiers, [&](vector_trig::ValuesEntry tier, const char* name) {
      for (const auto& set : sets) {
        EXPECT_EQ(differencesFromTheScalar(set.args, cosine, tier), "") << set.name << ", " << name;
      }
    });
    if (!skipped.names.empty()) skips = skipped.message();
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}

namespace {

// A reference to well over 100 bits for the accuracy check: the argument
// reduced by pi/2 split into doubles (every product with k exact in 113
// bits), then the Taylor series in quadruple precision.
#if defined(__SIZEOF_FLOAT128__)
__float128 quadReference(double x, bool cosine) {
  const double halfPi[] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110,
                           0x1.4cf98e804177dp-164, 0x1.31d89cd9128a5p-218};
  const double k = std::nearbyint(x * 0.63661977236758134);
  __float128 r = x;
  for (const double part : halfPi) r -= static_cast<__float128>(k) * part;
  const int64_t quadrant = (static_cast<int64_t>(k) + (cosine ? 1 : 0)) & 3;
  const __float128 z = r * r;
  // sin r = r (1 - z / (2 3) (1 - z / (4 5) (...))), cos r likewise from 1.
  const int32_t first = quadrant % 2 == 0 ? 3 : 2;
  __float128 series = 1;
  for (int32_t n = first + 40; n >= first; n -= 2) series = 1 - z / (static_cast<__float128>(n) * (n - 1)) * series;
  const __float128 value = quadrant % 2 == 0 ? r * series : series;
  return quadrant >= 2 ? -value : value;
}
#endif

// The largest relative error of a tier's double-doubles against the
// quadruple-precision reference (one group of four in four), over the
// lanes the tier would use.
long double worstRelativeError(const std::vector<double>& args, vector_trig::DoubleDoubleEntry tier) {
  long double worstQuad = 0.0L;
  for (const bool cosine : {false, true}) {
    for (size_t i = 0; i < args.size(); i += 4) {
      double hi[4];
      double lo[4];
      const int32_t unusable = tier(args.data() + i, cosine, hi, lo);
      for (int32_t lane = 0; lane < 4; ++lane) {
        if ((unusable >> lane) & 1) continue;
        const double x = args[i + lane];
#if defined(__SIZEOF_FLOAT128__)
        if (i % 16 == 0) {
          const __float128 quad = quadReference(x, cosine);
          const __float128 quadError = (static_cast<__float128>(hi[lane]) - quad + lo[lane]) / quad;
          const long double magnitude = static_cast<long double>(quadError < 0 ? -quadError : quadError);
          if (magnitude > worstQuad) worstQuad = magnitude;
        }
#endif
      }
    }
  }
  return worstQuad;
}

}  // namespace

TEST(VectorTrig, DoubleDoublesAreFarMoreAccurateThanTheBoundTheyAreRoundedWith) {
  std::vector<double> args = logUniform(200000, -20, 19, 2);
  const std::vector<double> near = nearMultiplesOfQuarterPi();
  args.insert(args.end(), near.begin(), near.end());
  const std::vector<double> wall = wallArguments(10.0f);
  args.insert(args.end(), wall.begin(), wall.end());
  args.resize(args.size() / 4 * 4);
  const TierSkips skipped = forEveryTier(vector_trig::doubleDoubleTable(), [&](vector_trig::DoubleDoubleEntry tier,
                                                                             const char* name) {
    const long double worstQuad = worstRelativeError(args, tier);
    // Measured: 2^-69.1 against the quadruple-precision reference.
    EXPECT_LT(worstQuad, vector_trig::kErrorBound / 4) << std::log2(worstQuad) << ", " << name;
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

// The vector tiers take the plain tier's steps, so their double-doubles and
// the lanes they give up are the plain ones to the bit.
TEST(VectorTrig, DoubleDoublesOfEveryTierAreThePlainOnes) {
  std::vector<double> args = logUniform(20000, -20, 19, 3);
  const std::vector<double> near = nearMultiplesOfQuarterPi();
  args.insert(args.end(), near.begin(), near.end());
  args.insert(args.end(), {0.0, -0.0, 1e300, -1e300, INFINITY, NAN});
  args.resize(args.size() / 4 * 4);
  const TierSkips skipped =
      forEveryTier(vector_trig::doubleDoubleTable(), [&](vector_trig::DoubleDoubleEntry tier, const char* name) {
        for (const bool cosine : {false, true}) {
          for (size_t i = 0; i < args.size(); i += 4) {
            double plainHi[4], plainLo[4], tierHi[4], tierLo[4];
            const int32_t plainUnused = vector_trig::doubleDoubleFourPlain(&args[i], cosine, plainHi, plainLo);
            const int32_t tierUnused = tier(&args[i], cosine, tierHi, tierLo);
            ASSERT_EQ(tierUnused, plainUnused) << std::hexfloat << args[i] << ", " << name;
            for (int32_t lane = 0; lane < 4; ++lane) {
              if ((plainUnused >> lane) & 1) continue;  // NaN or out of range: never used
              ASSERT_EQ(std::bit_cast<uint64_t>(tierHi[lane]), std::bit_cast<uint64_t>(plainHi[lane]))
                  << std::hexfloat << args[i + lane] << (cosine ? " cos, " : " sin, ") << name;
              ASSERT_EQ(std::bit_cast<uint64_t>(tierLo[lane]), std::bit_cast<uint64_t>(plainLo[lane]))
                  << std::hexfloat << args[i + lane] << (cosine ? " cos, " : " sin, ") << name;
            }
          }
        }
      });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

namespace {

std::string floatDifferencesFromTheScalar(const std::vector<double>& args, bool cosine,
                                          vector_trig::FloatsEntry tier) {
  const auto count = static_cast<int32_t>(args.size());
  std::vector<float> expected(args.size());
  std::vector<float> got(args.size());
  if (cosine) {
    vector_trig::cosinesToFloatsPlain(args.data(), expected.data(), count);
  } else {
    vector_trig::sinesToFloatsPlain(args.data(), expected.data(), count);
  }
  // Chunks of every length up to 17, so that each tail is taken.
  for (int32_t start = 0, length = 1; start < count; start += length, length = length % 17 + 1) {
    const int32_t n = std::min(length, count - start);
    tier(args.data() + start, got.data() + start, n);
  }
  std::ostringstream out;
  int32_t shown = 0;
  for (size_t i = 0; i < args.size() && shown < 5; ++i) {
    if (std::bit_cast<uint32_t>(got[i]) != std::bit_cast<uint32_t>(expected[i])) {
      out << std::hexfloat << (cosine ? "cos(" : "sin(") << args[i] << ") = " << expected[i] << ", got " << got[i]
          << "\n";
      ++shown;
    }
  }
  return out.str();
}

// Arguments whose sine or cosine lies within a double ulp or two of the
// midpoint between two floats: the arcsines and arccosines of such
// midpoints, with their neighbours.
std::vector<double> nearFloatMidpoints() {
  std::vector<double> values;
  Bits bits(11);
  for (int32_t i = 0; i < 20000; ++i) {
    const float f = static_cast<float>(bits.next() % 1000000 + 1) * 1e-6f;
    const double midpoint =
        (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2.0f))) / 2;  // exact
    for (const double x : {std::asin(midpoint), std::acos(midpoint)}) {
      values.insert(values.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 4.0), -x});
    }
  }
  return values;
}

}  // namespace

TEST(VectorTrig, FloatsAreTheScalarFunctionsDoublesRounded) {
  // Angles as small as the turning pieces' (a float times a small spin)
  // and the sets of the double test.
  const struct {
    const char* name;
    std::vector<double> args;
  } sets[] = {
      {"log-uniform 2^-45 .. 2^21", logUniform(600000, -45, 20, 3)},
      {"near multiples of pi/4", nearMultiplesOfQuarterPi()},
      {"sines near float midpoints", nearFloatMidpoints()},
      {"zeros, subnormals, edges of the range, huge, infinite, NaN", edgeArguments()},
  };
  std::string skips;  // the same tiers for sines and cosines
  for (const bool cosine : {false, true}) {
    const auto& tiers = cosine ? vector_trig::cosinesToFloatsTable() : vector_trig::sinesToFloatsTable();
    const TierSkips skipped = forEveryTier(tiers, [&](vector_trig::FloatsEntry tier, const char* name) {
      for (const auto& set : sets) {
        EXPECT_EQ(floatDifferencesFromTheScalar(set.args, cosine, tier), "") << set.name << ", " << name;
      }
    });
    if (!skipped.names.empty()) skips = skipped.message();
  }
  if (!skips.empty()) GTEST_SKIP() << skips;
}
