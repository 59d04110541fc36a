/*
 * Checks that a JPEG height map is stored one byte per pixel, row after row, only if it is
 * grayscale and exactly the requested size. The test pictures use flat blocks whose level depends
 * on their position, so misplaced rows or columns show up. Refusals return 1 and leave the
 * destination alone, while the wrapper for boxes ends the program.
 */
#include "boxes/procedural/height_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "support/test_support.h"

namespace {

// Grey levels that a quality-100 JPEG keeps exactly: flat 8 x 8 blocks.
std::vector<uint32_t> blockLevels(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    // Levels rise by 16 per block column and 1 per block row, wrapping at 256: block (31, 31)
    // gives 527 & 255 = 15.
    for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = ((x / 8) * 16 + y / 8) & 255;
  }
  return pixels;
}

}  // namespace

TEST(HeightMap, LoadsAGrayscaleMapOfTheExpectedSizeRowAfterRow) {
  TempDir dir;
  writeJpegFile(dir.file("map.jpg"), 256, 256, blockLevels(256, 256), true);
  std::vector<uint8_t> map(256 * 256, 0xAA);
  ASSERT_EQ(loadHeightMap(dir.file("map.jpg"), map.data(), 256, 256), 0);
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[8], 16);       // block column 1
  EXPECT_EQ(map[8 * 256], 1);  // block row 1
  EXPECT_EQ(map[255 * 256 + 255], ((31 * 16) + 31) & 255);
}

TEST(HeightMap, RefusesFilesItCannotStoreWithoutWritingTheDestination) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    bool grayscale;
  };
  // Larger pictures matter most here: 512 x 256 needs 131072 bytes, twice what the destination
  // holds.
  const Case cases[] = {
      {"too small", 128, 128, true},
      {"wider than expected", 512, 256, true},
      {"taller than expected", 256, 512, true},
      {"colour picture of the right size", 256, 256, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeJpegFile(dir.file("map.jpg"), c.width, c.height, blockLevels(c.width, c.height), c.grayscale);
    // One guard byte past the end must survive.
    std::vector<uint8_t> map(256 * 256 + 1, 0xAA);
    EXPECT_EQ(loadHeightMap(dir.file("map.jpg"), map.data(), 256, 256), 1) << c.name;
    EXPECT_EQ(map[0], 0xAA) << c.name;
    EXPECT_EQ(map.back(), 0xAA) << c.name;
  }
  std::vector<uint8_t> map(16);
  EXPECT_EQ(loadHeightMap("/nonexistent/map.jpg", map.data(), 4, 4), 1);
  EXPECT_EQ(loadHeightMap("", map.data(), 4, 4), 1);
}

TEST(HeightMap, RefusesAClaimedSizeFromTheHeaderWithoutDecoding) {
  TempDir dir;
  dir.write("bomb.jpg", progressiveJpegBomb(60000, 60000, true));
  std::vector<uint8_t> map(256 * 256 + 1, 0xAA);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(loadHeightMap(dir.file("bomb.jpg"), map.data(), 256, 256), 1);
  // Decoding the claimed picture would take seconds and half a gigabyte.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(std::count(map.begin(), map.end(), 0xAA), static_cast<std::ptrdiff_t>(map.size()));
  // The wrapper exits, so it runs in a child process. The exit status keeps only the low 8 bits,
  // hence the mask: 9999 & 255 = 15.
  EXPECT_EXIT(loadHeightMapOfBox(dir.file("bomb.jpg"), 256), ::testing::ExitedWithCode(9999 & 0xFF),
              "FICHIER NON TROUVE");
}
