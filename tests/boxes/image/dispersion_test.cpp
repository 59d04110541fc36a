#include "boxes/image/dispersion/dispersion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boxes/image/VLM_BoxDispersion.h"
#include "support/busy_pictures.h"
#include "support/kernel_tiers.h"

namespace {

std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

// One tier on surfaces, as the box calls the kernel.
void disperseWith(dispersion::DisperseEntry entry, VLM_Surface& out, const VLM_Surface& source,
                  const VLM_Surface& map, float amount) {
  entry(out.pixels, source.pixels, map.pixels, out.width, out.height, VLM_BoxDispersion::pullAmount(amount));
}

}  // namespace

TEST(Dispersion, EveryTierDrawsWhatThePlainLoopDraws) {
  // Sizes narrower and shorter than the longest pull, odd ones (eight, then
  // four, then single columns), the frame; amounts up to where the pull
  // product wraps; also in place.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {5, 3}, {31, 40}, {33, 33}, {64, 40}, {73, 50}, {512, 256}};
  const float amounts[] = {0.0f, 0.13f, 0.5f, 1.0f, 1.7f, 300.0f, 2.0e7f, 1.0e30f, -1.0f, NAN};
  const auto plainEntry = dispersion::dispersePlain;
  const TierSkips skipped = forEveryTier(dispersion::disperseTable(), [&](auto entry, const char* tier) {
    for (const auto& [width, height] : sizes) {
      VLM_Surface source(width, height);
      VLM_Surface map(width, height);
      fillBusy(source, 3);
      fillBusy(map, 17);
      // Runs of the brightest and darkest map values.
      for (int64_t i = 0; i < map.pixelCount(); i += 7) map.pixels[i] = (i % 2 == 0) ? 0xFFu : 0u;
      for (float amount : amounts) {
        VLM_Surface plain(width, height);
        VLM_Surface fast(width, height);
        disperseWith(plainEntry, plain, source, map, amount);
        disperseWith(entry, fast, source, map, amount);
        EXPECT_EQ(pixelsOf(fast), pixelsOf(plain)) << width << "x" << height << " amount " << amount << " " << tier;
        VLM_Surface inPlacePlain(width, height);
        VLM_Surface inPlaceFast(width, height);
        inPlacePlain.copy(source);
        inPlaceFast.copy(source);
        disperseWith(plainEntry, inPlacePlain, inPlacePlain, inPlacePlain, amount);
        disperseWith(entry, inPlaceFast, inPlaceFast, inPlaceFast, amount);
        EXPECT_EQ(pixelsOf(inPlaceFast), pixelsOf(inPlacePlain))
            << width << "x" << height << " in place, amount " << amount << " " << tier;
        // The output a few rows down the picture that is its source and map.
        VLM_Surface plainPicture(width, height + 3);
        VLM_Surface fastPicture(width, height + 3);
        fillBusy(plainPicture, 5);
        fillBusy(fastPicture, 5);
        VLM_Surface plainTop, plainOut, fastTop, fastOut;
        plainTop.setView(plainPicture, 0, height);
        plainOut.setView(plainPicture, 3, height);
        fastTop.setView(fastPicture, 0, height);
        fastOut.setView(fastPicture, 3, height);
        disperseWith(plainEntry, plainOut, plainTop, plainTop, amount);
        disperseWith(entry, fastOut, fastTop, fastTop, amount);
        EXPECT_EQ(pixelsOf(fastPicture), pixelsOf(plainPicture))
            << width << "x" << height << " overlapping, amount " << amount << " " << tier;
      }
    }
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}

TEST(Dispersion, SurfaceTallerThan32767RowsIsPulledAsThePlainLoopPullsIt) {
  // Narrow enough that every column may be pulled past the last one, so
  // the whole surface takes the clamping loops, with row numbers beyond
  // what a 16-bit lane holds.
  VLM_Surface source(8, 33000);
  VLM_Surface map(8, 33000);
  fillBusy(source, 3);
  fillBusy(map, 17);
  VLM_Surface plain(8, 33000);
  disperseWith(dispersion::dispersePlain, plain, source, map, 1.0f);
  const TierSkips skipped = forEveryTier(dispersion::disperseTable(), [&](auto entry, const char* tier) {
    VLM_Surface fast(8, 33000);
    disperseWith(entry, fast, source, map, 1.0f);
    EXPECT_EQ(pixelsOf(fast), pixelsOf(plain)) << tier;
  });
  if (!skipped.names.empty()) GTEST_SKIP() << skipped.message();
}
