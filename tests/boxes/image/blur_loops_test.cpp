#include "boxes/image/blur_loops/blur_loops.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

// Busy pixels, spare bytes set on purpose; runs of black and white so both
// the carry and the 255 clamp are reached.
std::vector<uint32_t> busyPixels(int32_t count, uint32_t seed) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  TestRandom random(seed);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t state = random.next();
    const uint32_t kind = (state >> 28) & 7u;
    pixels[i] = kind == 0 ? 0u : kind == 1 ? 0xFFFFFFFFu : state;
  }
  return pixels;
}

struct WeightCase {
  uint32_t first, second;
};

// 16-bit weights (summing to below, exactly and just above 65536, where a
// blend may first pass 255), the 1.03 brightening weight above 65535, both
// sides of 2^22 (where the sums may no longer be kept in 16 bits), a
// negative (wrapped) weight from an unclamped sharpness, and the value of
// an out-of-range conversion.
constexpr WeightCase kWeights[] = {
    {0, 0},          {65535, 0},         {0, 65535},           {19660, 45874},       {65535, 65535},
    {32768, 32768},  {1, 65535},         {32769, 32768},
    {1966, 67501},   {67501, 67501},     {4194303, 4194303},   {4194304, 5},         {5, 4194304},     {0xFFFF3CB0u, 131070}, {0x80000000u, 0x80000000u},
    {0x12345678u, 0xFEDCBA98u},
};

struct SizeCase {
  int32_t width, height;
};

// Whole vectors, remainders of columns and of row groups (of sixteen, then
// eight, then single rows), one column; the frame's width (which has loops
// of its own, with groups of 32 rows for AVX-512) with whole groups and
// with leftover rows.
constexpr SizeCase kSizes[] = {{1, 1},   {3, 9},   {4, 8},    {5, 17},   {7, 3},     {13, 11},
                               {64, 16}, {21, 43}, {512, 21}, {512, 61}, {512, 256}};


}  // namespace

TEST(BlurLoops, EveryRowSmearTierDrawsWhatThePlainLoopDraws) {
  const TierSkips skipped = forEveryTier(blur_loops::smearRowsTable(), [](auto smearRows, const char* tier) {
    for (const SizeCase& size : kSizes) {
      for (const WeightCase& w : kWeights) {
        const std::vector<uint32_t> input = busyPixels(size.width * size.height, 7u + size.width);
        std::vector<uint32_t> plain = input;
        std::vector<uint32_t> fast = input;
        blur_loops::smearRowsPlain(plain.data(), size.width, size.height, w.first, w.second);
        smearRows(fast.data(), size.width, size.height, w.first, w.second);
        EXPECT_EQ(plain, fast) << size.width << "x" << size.height << " weights " << w.first << " " << w.second
                               << " tier " << tier;
      }
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

TEST(BlurLoops, EveryColumnSmearTierDrawsWhatThePlainLoopDraws) {
  const TierSkips skipped = forEveryTier(blur_loops::smearColumnsTable(), [](auto smearColumns, const char* tier) {
    for (const SizeCase& size : kSizes) {
      for (const WeightCase& w : kWeights) {
        const std::vector<uint32_t> input = busyPixels(size.width * size.height, 11u + size.height);
        // Uniform weights, then weights varying per column (mixing 16-bit
        // and wider ones in one frame).
        for (int variant = 0; variant < 2; ++variant) {
          std::vector<uint32_t> own(static_cast<size_t>(size.width), w.first);
          std::vector<uint32_t> up(static_cast<size_t>(size.width), w.second);
          if (variant == 1) {
            for (int32_t x = 0; x < size.width; ++x) {
              own[x] = w.first + static_cast<uint32_t>(x) * 977u;
              up[x] = w.second - static_cast<uint32_t>(x) * 311u;
            }
          }
          std::vector<uint32_t> plain = input;
          std::vector<uint32_t> fast = input;
          blur_loops::smearColumnsPlain(plain.data(), size.width, size.height, own.data(), up.data());
          smearColumns(fast.data(), size.width, size.height, own.data(), up.data());
          EXPECT_EQ(plain, fast) << size.width << "x" << size.height << " weights " << w.first << " " << w.second
                                 << " variant " << variant << " tier " << tier;
        }
      }
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

// Every pair of channel values (own, above) through one column step, at the
// largest weights of each span and at the carry's edges: the packed column
// results skip the explicit 255 clamp, which this holds to the plain one.
TEST(BlurLoops, ColumnSmearBlendsEveryChannelPairAsThePlainLoop) {
  constexpr int32_t kWidth = 512;
  const WeightCase weights[] = {{65535, 65535},     {32768, 32768},   {1, 65535},       {45874, 19660},
                                {4194303, 4194303}, {65536, 4128767}, {0xFFFFFFFFu, 1}, {67501, 1966}};
  const TierSkips skipped = forEveryTier(blur_loops::smearColumnsTable(), [&](auto smearColumns, const char* tier) {
    for (const WeightCase& w : weights) {
      const std::vector<uint32_t> own(kWidth, w.first);
      const std::vector<uint32_t> up(kWidth, w.second);
      // Three pairs per pixel, one in each channel.
      for (int32_t firstPair = 0; firstPair < 65536; firstPair += 3 * kWidth) {
        std::vector<uint32_t> input(2 * kWidth);
        for (int32_t x = 0; x < kWidth; ++x) {
          for (int32_t channel = 0; channel < 3; ++channel) {
            const int32_t pair = (firstPair + x * 3 + channel) & 0xFFFF;
            input[x] |= static_cast<uint32_t>(pair >> 8) << (8 * channel);
            input[kWidth + x] |= static_cast<uint32_t>(pair & 0xFF) << (8 * channel);
          }
        }
        std::vector<uint32_t> plain = input;
        std::vector<uint32_t> fast = input;
        blur_loops::smearColumnsPlain(plain.data(), kWidth, 2, own.data(), up.data());
        smearColumns(fast.data(), kWidth, 2, own.data(), up.data());
        ASSERT_EQ(plain, fast) << "weights " << w.first << " " << w.second << " from pair " << firstPair << " tier "
                               << tier;
      }
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}
