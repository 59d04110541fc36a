#include "boxes/procedural/wave_warp/wave_warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "boxes/procedural/VLM_BoxSprite.h"
#include "script/shared_state.h"
#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

// One tier on surfaces, as the box calls the kernel.
void warpWith(wave_warp::WaveWarpEntry entry, VLM_Surface& out, const VLM_Surface& source, float intensity,
              float angle) {
  entry(out.pixels, out.width, out.height, source.pixels, VLM_BoxSprite::waveTable(),
        wave_warp::waveFrame(intensity, angle));
}

}  // namespace

TEST(WaveWarp, EveryTierDrawsWhatThePlainLoopDraws) {
  resetSharedState();
  VLM_Surface source(512, 256);
  fillBusy(source, 29);
  // Widths with and without a remainder of four columns, an output larger
  // than the source; strengths up to the out-of-range conversion; angles in
  // every quarter, so both column steps take both signs.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {3, 2}, {5, 7}, {512, 256}, {601, 300}};
  const std::pair<float, float> settings[] = {{0.5f, 0.3f},   {1.0f, -2.0f},   {0.07f, 5.5f},  {-0.8f, 100.0f},
                                              {37.0f, 1.0f},  {5000.0f, 0.1f}, {1.0e9f, 3.0f}, {NAN, NAN},
                                              {0.6f, 0.8f},   {0.6f, 2.4f},    {0.6f, 3.9f},   {0.6f, 5.3f}};
  const TierSkips skipped = forEveryTier(wave_warp::waveWarpTable(), [&](auto entry, const char* tier) {
    for (const auto& [width, height] : sizes) {
      for (const auto& [intensity, angle] : settings) {
        VLM_Surface plain(width, height), fast(width, height);
        warpWith(wave_warp::waveWarpPlain, plain, source, intensity, angle);
        warpWith(entry, fast, source, intensity, angle);
        EXPECT_EQ(pixelsOf(fast), pixelsOf(plain))
            << width << "x" << height << " " << intensity << " " << angle << " " << tier;
      }
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

// Warped in place (or onto other rows of its own source), later pixels read
// earlier ones already rewritten; every tier must see exactly the same
// partly warped picture.
TEST(WaveWarp, EveryTierInPlaceDrawsWhatThePlainLoopDraws) {
  resetSharedState();
  const TierSkips skipped = forEveryTier(wave_warp::waveWarpTable(), [&](auto entry, const char* tier) {
    for (const auto& [intensity, angle] : {std::pair{0.6f, 0.8f}, std::pair{1.0f, -2.0f}, std::pair{0.3f, 4.0f}}) {
      VLM_Surface plain(512, 256), fast(512, 256);
      fillBusy(plain, 41);
      fillBusy(fast, 41);
      warpWith(wave_warp::waveWarpPlain, plain, plain, intensity, angle);
      warpWith(entry, fast, fast, intensity, angle);
      EXPECT_EQ(pixelsOf(fast), pixelsOf(plain)) << intensity << " " << angle << " " << tier;
      // The output two rows down the picture its source is the top of: a
      // pixel displaced two rows up reads the row being drawn.
      VLM_Surface plainPicture(512, 300), fastPicture(512, 300);
      fillBusy(plainPicture, 43);
      fillBusy(fastPicture, 43);
      VLM_Surface plainSource, plainOut, fastSource, fastOut;
      plainSource.setView(plainPicture, 0, 256);
      plainOut.setView(plainPicture, 2, 256);
      fastSource.setView(fastPicture, 0, 256);
      fastOut.setView(fastPicture, 2, 256);
      warpWith(wave_warp::waveWarpPlain, plainOut, plainSource, intensity, angle);
      warpWith(entry, fastOut, fastSource, intensity, angle);
      EXPECT_EQ(pixelsOf(fastPicture), pixelsOf(plainPicture))
          << "overlapping " << intensity << " " << angle << " " << tier;
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}
