/*
 * Checks pixel surfaces from end to end: sizing them from text, filling them from BMP and JPEG
 * files, writing them back as BMP and changing their pixels in place. The readers return a status
 * for a missing file, while create, loadImage and an undecodable JPEG end the process, so those
 * paths run under EXPECT_EXIT in a child process or with an exit handler that throws. The byte
 * count and the budget are shared by all surfaces of the process, so tests that look at them
 * compare with the count found beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/messages.h"
#include "raster/VLM_Surface.h"
#include "raster/bmp_file.h"
#include "raster/pixel.h"
#include "support/test_support.h"

namespace {

// Neighbouring pixels differ in each channel, so swapped rows, columns or colours show up as a
// mismatch: pixel 0 is 0x102030, pixel 1 is 0x112233.
std::vector<uint32_t> gradient(int32_t w, int32_t h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  // The mask keeps the spare top byte at zero when the sum runs past 24 bits.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 0x010203u + 0x102030u) & 0xFFFFFFu;
  return pixels;
}

}  // namespace

TEST(SurfaceCreate, SizesAndFileNames) {
  VLM_Surface small;
  small.create("   512 256 trailing words");
  EXPECT_TRUE(small.hasSize(512, 256));
  VLM_Surface largest;
  largest.create("2048 2048");
  EXPECT_TRUE(largest.hasSize(2048, 2048));
  // 2049 is one past the largest side accepted above. A tab before the quote ends in the size
  // message, while the spaces before the quoted path further down are skipped and the file is
  // loaded.
  for (const char* bad : {"2049 10", "10 0", "0 0", "-5 5", "abc", "", "\t\"x.bmp\""}) {
    // A process hands on only the low eight bits of its exit code, so 9999 arrives as 15.
    EXPECT_EXIT(VLM_Surface().create(bad), ::testing::ExitedWithCode(9999 & 0xFF), "TAILLE DE LA SURFACE NON VALIDE")
        << bad;
  }
  TempDir dir;
  dir.write("pic.bmp", makeBmp24(4, 1, {1, 2, 3, 4}));
  VLM_Surface loaded;
  loaded.create("  \"" + dir.file("pic.bmp") + "\"");
  ASSERT_TRUE(loaded.hasSize(4, 1));
  EXPECT_EQ(loaded.pixels[3], 4u);
}

// Both row orders must give the same surface with the top row first, and each kind of unusable
// file must give its own status or share 1.
TEST(BmpReader, StatusCodesAndRowOrder) {
  TempDir dir;
  const std::vector<uint32_t> pixels = gradient(8, 3);
  dir.write("up.bmp", makeBmp24(8, 3, pixels));
  // The last argument stores the rows top-down; the pixels handed in are the same as for up.bmp.
  dir.write("down.bmp", makeBmp24(8, 3, pixels, true));
  VLM_Surface up;
  VLM_Surface down;
  ASSERT_EQ(up.loadBmp(dir.file("up.bmp")), 0);
  ASSERT_EQ(down.loadBmp(dir.file("down.bmp")), 0);
  ASSERT_TRUE(up.hasSize(8, 3));
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(up.pixels[i], pixels[i]);
    EXPECT_EQ(down.pixels[i], pixels[i]);
  }

  // Each damaged file starts from a valid one and differs in a single property, so the status can
  // come from that property alone.
  std::vector<uint8_t> notBmp = makeBmp24(8, 3, pixels);
  notBmp[0] = 'X';
  std::vector<uint8_t> bits32 = makeBmp24(8, 3, pixels);
  bits32[28] = 32;
  std::vector<uint8_t> compressed = makeBmp24(8, 3, pixels);
  compressed[30] = 1;
  std::vector<uint8_t> truncated = makeBmp24(8, 3, pixels);
  // Ten of the 72 pixel bytes are gone while the header still claims them; this counts as
  // unreadable, with the same status 1 as an absent file.
  truncated.resize(truncated.size() - 10);
  dir.write("notbmp.bmp", notBmp);
  dir.write("bits32.bmp", bits32);
  // A row of 510 pixels takes 1530 bytes, which is not a multiple of four; the widths that load in
  // these tests, 4, 8 and 64, need no row padding.
  dir.write("width510.bmp", makeBmp24(510, 1, std::vector<uint32_t>(510, 0)));
  dir.write("compressed.bmp", compressed);
  dir.write("truncated.bmp", truncated);
  dir.write("tiny.bmp", std::vector<uint8_t>{'B', 'M', 0});
  const std::pair<const char*, int32_t> cases[] = {
      {"absent.bmp", 1}, {"notbmp.bmp", 2}, {"bits32.bmp", 3},   {"width510.bmp", 4},
      {"compressed.bmp", 5}, {"truncated.bmp", 1}, {"tiny.bmp", 1},
  };
  for (const auto& [name, status] : cases) {
    // A fresh surface per case keeps one load from influencing the next.
    VLM_Surface surface;
    EXPECT_EQ(surface.loadBmp(dir.file(name)), status) << name;
  }
}

TEST(JpegReader, DecodesColourAndGreyAndStopsOnBadData) {
  TempDir dir;
  const std::vector<uint32_t> flat(16 * 8, 0x3080C0u);
  writeJpegFile(dir.file("colour.jpg"), 16, 8, flat);
  writeJpegFile(dir.file("grey.jpg"), 16, 8, std::vector<uint32_t>(16 * 8, 0x000064u), true);
  VLM_Surface colour;
  ASSERT_EQ(colour.loadJpeg(dir.file("colour.jpg")), 0);
  ASSERT_TRUE(colour.hasSize(16, 8));
  // JPEG is lossy, so even a flat picture may come back slightly off, hence the tolerance of 2.
  // Pixel 37 lies inside the picture, at column 5 of row 2.
  for (const auto& [channel, expected] : {std::pair{redOf(colour.pixels[37]), 0x30u},
                                          std::pair{greenOf(colour.pixels[37]), 0x80u},
                                          std::pair{blueOf(colour.pixels[37]), 0xC0u}}) {
    EXPECT_NEAR(static_cast<int>(channel), static_cast<int>(expected), 2);
  }
  EXPECT_EQ(colour.pixels[37] >> 24, 0u);
  VLM_Surface grey;
  ASSERT_EQ(grey.loadJpeg(dir.file("grey.jpg")), 0);
  // A grey file has one channel, which the reader has to spread over the colours; 0x64 is the 100
  // expected below.
  EXPECT_EQ(redOf(grey.pixels[5]), blueOf(grey.pixels[5]));
  EXPECT_NEAR(static_cast<int>(blueOf(grey.pixels[5])), 100, 1);

  VLM_Surface missing;
  EXPECT_EQ(missing.loadJpeg(dir.file("absent.jpg")), 1);
  dir.write("broken.jpg", std::string("not a jpeg at all"));
  // A file that is there but can't be decoded ends the process with code 1, unlike the absent file
  // above, where 1 is a returned status.
  EXPECT_EXIT(VLM_Surface().loadJpeg(dir.file("broken.jpg")), ::testing::ExitedWithCode(1), "JPEG");
}

// Past the end of a file libjpeg makes up two bytes per read, with a
// warning each: a comment marker claiming 64 KiB in a file of a few bytes
// would cost 32 000 of them. The reader refuses the file after a bounded
// number of warnings, with the library's warning as the message.
TEST(JpegReader, EndlessWarningsAreRefusedAsUndecodable) {
  TempDir dir;
  const std::string commentPastTheEnd = {'\xFF', '\xD8', '\xFF', '\xFE', '\xFF', '\xFF', 'x', 'y'};
  dir.write("short-comment.jpg", commentPastTheEnd);
  // Throwing instead of exiting keeps the stop inside this process, so the code and the whole
  // message can be compared exactly rather than by pattern.
  setExitHandler([](const EngineStop& stop) { throw stop; });
  EngineStop stop;
  try {
    VLM_Surface().loadJpeg(dir.file("short-comment.jpg"));
  } catch (const EngineStop& thrown) {
    stop = thrown;
  }
  // The handler is process-wide and has to go before other tests run, because their EXPECT_EXIT
  // checks wait for a real exit.
  setExitHandler(nullptr);
  EXPECT_EQ(stop.exitCode, 1);
  // Without the bound the library would read on to the end of the comment
  // and stop on what follows instead.
  EXPECT_EQ(stop.message, dir.file("short-comment.jpg") + ": Premature end of JPEG file");
}

TEST(ImageReaders, ClaimedSizesAreJudgedBeforeAnythingIsDecoded) {
  TempDir dir;
  dir.write("bomb.jpg", progressiveJpegBomb(60000, 60000, false));
  dir.write("grey-bomb.jpg", progressiveJpegBomb(60000, 60000, true));
  // 4096 x 4096 claimed, one row present.
  dir.write("short.bmp", claimedBmp(4096, 4096, 4096 * 3));
  // A negative height marks a BMP whose rows are stored top-down, so the size check has to work on
  // its magnitude.
  dir.write("short-top-down.bmp", claimedBmp(4096, -4096, 4096 * 3));
  for (const char* name : {"bomb.jpg", "grey-bomb.jpg", "short.bmp", "short-top-down.bmp"}) {
    // Taken before the surface exists and compared while it is still alive: a refused load must
    // hold no pixels at all, not merely give them back in the destructor.
    const int64_t before = VLM_Surface::bytesInUse();
    const auto start = std::chrono::steady_clock::now();
    VLM_Surface surface;
    const std::string file = dir.file(name);
    // The last letter picks the reader: "bmp" ends in p, "jpg" in g.
    const int32_t status = file.back() == 'p' ? surface.loadBmp(file) : surface.loadJpeg(file);
    EXPECT_EQ(status, 1) << name;
    // Decoding the claimed 3.6 gigapixels would take about a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
    EXPECT_EQ(VLM_Surface::bytesInUse(), before) << name;
    // loadImage turns the same refusal into a process exit that names the file; the readers called
    // directly leave the decision to their caller.
    EXPECT_EXIT(VLM_Surface().loadImage(file), ::testing::ExitedWithCode(9999 & 0xFF),
                "Impossible de charger le fichier .*" + std::string(name));
  }
}

TEST(SurfaceBudget, AllocationsBeyondTheCeilingStopWithTheOutOfMemoryMessage) {
  TempDir dir;
  writeJpegFile(dir.file("pic.jpg"), 64, 64, gradient(64, 64));
  dir.write("pic.bmp", makeBmp24(64, 64, gradient(64, 64)));
  const int64_t inUse = VLM_Surface::bytesInUse();
  // Restores the budget on every way out of the test, including the early return of a failed
  // ASSERT, so later tests don't run under the tiny one.
  struct BudgetRestored {
    ~BudgetRestored() { VLM_Surface::setBudget(kSurfaceBudgetBytes); }
  } restored;
  // Room for one 64 x 64 surface beside what exists, not for two.
  VLM_Surface::setBudget(inUse + 64 * 64 * 4 + 8);
  {
    VLM_Surface first(64, 64);
    EXPECT_EQ(VLM_Surface::bytesInUse(), inUse + 64 * 64 * 4);
    // Sizing a surface again gives its own pixels back first.
    first.allocate(32, 128);
    EXPECT_EQ(VLM_Surface::bytesInUse(), inUse + 64 * 64 * 4);
    // Even 4 x 4 pixels take 64 bytes, and 8 are left.
    EXPECT_EXIT(VLM_Surface().create("4 4"), ::testing::ExitedWithCode(9999 & 0xFF), kOutOfMemoryMessage);
    EXPECT_EXIT(VLM_Surface().loadImage(dir.file("pic.jpg")), ::testing::ExitedWithCode(9999 & 0xFF),
                kOutOfMemoryMessage);
    EXPECT_EXIT(VLM_Surface().loadImage(dir.file("pic.bmp")), ::testing::ExitedWithCode(9999 & 0xFF),
                kOutOfMemoryMessage);
  }
  EXPECT_EQ(VLM_Surface::bytesInUse(), inUse);
  // With the first surface gone, the picture refused above fits under the same budget.
  VLM_Surface fits;
  EXPECT_EQ(fits.loadJpeg(dir.file("pic.jpg")), 0);
  EXPECT_EQ(kSurfaceBudgetBytes, int64_t{512} << 20);
}

TEST(BmpWriter, ScreenshotLayoutAndPaddedRows) {
  VLM_Surface screen(512, 256);
  screen.at(0, 255) = 0x123456u;
  const std::vector<uint8_t> triples = surfaceToTriples(screen);
  const std::vector<uint8_t> file = encodeBmp(triples.data(), 512, 256);
  // 512 x 256 pixels of three bytes make 393216, and the 58 bytes before them bring the total to
  // 393274.
  ASSERT_EQ(file.size(), 393274u);
  const uint8_t header[] = {'B', 'M', 0x3A, 0x00, 0x06, 0x00, 0, 0, 0, 0, 58, 0, 0, 0, 40, 0, 0, 0,
                            0x00, 0x02, 0, 0, 0x00, 0x01, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0xD0, 0x07, 0, 0, 0xD0, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < sizeof header; ++i) EXPECT_EQ(file[i], header[i]) << "byte " << i;
  EXPECT_EQ(file[58], 0x56);  // bottom-left pixel comes first, blue, green, red
  EXPECT_EQ(file[59], 0x34);
  EXPECT_EQ(file[60], 0x12);

  // A width of 3 needs one padding byte per row; the file reads back the same.
  TempDir dir;
  VLM_Surface odd(3, 2);
  // The three channels of a pixel are equal, so one byte identifies it: the top row holds 1 to 3,
  // the bottom row 4 to 6.
  for (int i = 0; i < 6; ++i) odd.pixels[i] = 0x010101u * (i + 1);
  ASSERT_EQ(writeSurfaceBmp(dir.file("odd.bmp"), odd), 0);
  const std::vector<uint8_t> oddFile = readBytes(dir.file("odd.bmp"));
  ASSERT_EQ(oddFile.size(), 58u + 2 * 12);
  EXPECT_EQ(oddFile[58], 4);       // bottom row first
  EXPECT_EQ(oddFile[58 + 12], 1);  // second stored row starts after 9 bytes and 3 padding bytes
  EXPECT_EQ(writeSurfaceBmp(dir.file("no/such/dir.bmp"), odd), 1);
}

// Each case fills a surface with one value, applies one operation and expects the same result in
// every pixel.
TEST(SurfaceOperations, FadeInvertAndLevels) {
  struct Case {
    const char* name;
    void (*apply)(VLM_Surface&);
    uint32_t before, after;
  };
  // Fading multiplies each channel by level / 256 and drops the fraction: at 128, 0xFF becomes
  // 127, 0x80 becomes 64 and 1 becomes 0. Levels are added or subtracted per channel without
  // carrying into the next: 0xF0 + 50 stops at 0xFF, while 0x10 + 50 gives 0x42.
  const Case cases[] = {
      {"fade 256 keeps", [](VLM_Surface& s) { s.fade(256); }, 0xFF8001u, 0xFF8001u},
      {"fade 128 halves rounding down", [](VLM_Surface& s) { s.fade(128); }, 0xFF8001u, 0x7F4000u},
      {"fade 255 darkens every channel", [](VLM_Surface& s) { s.fade(255); }, 0x010101u, 0x000000u},
      {"fade 0 blacks out", [](VLM_Surface& s) { s.fade(0); }, 0xFFFFFFu, 0u},
      {"fade clears the spare byte", [](VLM_Surface& s) { s.fade(256); }, 0xAB123456u, 0x123456u},
      {"invert", [](VLM_Surface& s) { s.invert(); }, 0x102030u, 0xEFDFCFu},
      {"subLevel 255 blacks out", [](VLM_Surface& s) { s.subLevel(255); }, 0xFFFFFFu, 0u},
      {"subLevel 0 keeps", [](VLM_Surface& s) { s.subLevel(0); }, 0x123456u, 0x123456u},
      {"subLevel saturates per channel", [](VLM_Surface& s) { s.subLevel(0x20); }, 0x10FF30u, 0x00DF10u},
      {"addLevel 50", [](VLM_Surface& s) { s.addLevel(50); }, 0xF01020u, 0xFF4252u},
      {"addLevel 255 whitens", [](VLM_Surface& s) { s.addLevel(255); }, 0x000000u, 0xFFFFFFu},
  };
  for (const Case& c : cases) {
    VLM_Surface surface(3, 3);  // 9 pixels: not a multiple of 8
    std::fill_n(surface.pixels, 9, c.before);
    c.apply(surface);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(surface.pixels[i], c.after) << c.name << " pixel " << i;
  }
}

// Copying works row by row with each surface's own width: pixel (3, 3) is index 15 in the source
// but 21 in the larger surface.
TEST(SurfaceOperations, CopyAndClear) {
  VLM_Surface source(4, 4);
  for (int i = 0; i < 16; ++i) source.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
  VLM_Surface same(4, 4);
  same.copy(source);
  EXPECT_EQ(same.pixels[15], 0xFF00000Fu);  // spare byte kept
  VLM_Surface larger(6, 5);
  std::fill_n(larger.pixels, 30, 7u);
  larger.copy(source);  // smaller source: only the shared rectangle
  EXPECT_EQ(larger.at(3, 3), source.at(3, 3));
  // Column 4 and row 4 lie just outside the 4 x 4 source, so they keep the old 7.
  EXPECT_EQ(larger.at(4, 0), 7u);
  EXPECT_EQ(larger.at(0, 4), 7u);
  larger.clear();
  EXPECT_EQ(std::count(larger.pixels, larger.pixels + 30, 0u), 30);
}
