/*
 * Writes screenshots into a temporary folder and reads the files back as raw bytes, to pin down
 * the numbering, the header fields and the order of the stored pixels. The taker carries its
 * number from one call to the next, and the number grows by one even when the file could not be
 * written.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/screenshot.h"
#include "raster/VLM_Surface.h"
#include "support/test_support.h"

namespace {

// Lowest byte first. The top byte is cast before its shift because 0x80 or more moved up by 24
// does not fit a signed int.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace

TEST(Screenshot, NumberedFilesWithTheScreenshotLayout) {
  TempDir dir;
  VLM_Surface screen(512, 256);
  screen.at(0, 255) = 0x123456u;  // bottom-left: the first pixel stored
  screen.at(511, 0) = 0xABCDEFu;  // top-right: the last
  ScreenshotTaker taker;
  taker.takeScreenshot(screen, dir.path() + "/");
  screen.at(0, 255) = 0x010203u;
  taker.takeScreenshot(screen, dir.path() + "/");
  EXPECT_EQ(taker.screenshotNumber, 3);

  const std::vector<uint8_t> first = readBytes(dir.file("grab_1.bmp"));
  // 58 header bytes plus 512 * 256 pixels of 3 bytes: 58 + 393216 = 393274.
  ASSERT_EQ(first.size(), 393274u);
  struct Field {
    size_t offset;
    uint32_t value;
  };
  // The word at offset 26 spans two 16-bit fields: 1 plane in the low half and 24 bits per pixel
  // in the high half.
  const Field fields[] = {{2, 393274}, {6, 0}, {10, 58}, {14, 40}, {18, 512}, {22, 256}, {26, 0x00180001},
                          {30, 0},     {34, 0}, {38, 2000}, {42, 2000}, {46, 0}, {50, 0}, {54, 0}};
  EXPECT_EQ(first[0], 'B');
  EXPECT_EQ(first[1], 'M');
  for (const Field& f : fields) EXPECT_EQ(le32(first, f.offset), f.value) << f.offset;
  EXPECT_EQ(first[58], 0x56);
  EXPECT_EQ(first[59], 0x34);
  EXPECT_EQ(first[60], 0x12);
  // The last pixel takes bytes 393271 to 393273, with its low colour byte first.
  EXPECT_EQ(first[393271], 0xEF);
  EXPECT_EQ(first[393273], 0xAB);

  const std::vector<uint8_t> second = readBytes(dir.file("grab_2.bmp"));
  ASSERT_EQ(second.size(), 393274u);
  EXPECT_EQ(second[58], 0x03);
}

TEST(Screenshot, UnwritableFileStillUsesItsNumber) {
  TempDir dir;
  VLM_Surface screen(512, 256);
  ScreenshotTaker taker;
  taker.takeScreenshot(screen, dir.path() + "/missing-folder/");
  EXPECT_EQ(taker.screenshotNumber, 2);
  taker.takeScreenshot(screen, dir.path() + "/");
  EXPECT_EQ(readBytes(dir.file("grab_2.bmp")).size(), 393274u);
  std::FILE* file = std::fopen(dir.file("grab_1.bmp").c_str(), "rb");
  EXPECT_EQ(file, nullptr);
  if (file != nullptr) std::fclose(file);
}
