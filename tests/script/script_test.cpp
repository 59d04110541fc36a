/*
 * Runs whole scripts through loading and drawing: text is written to a file, loaded, drawn for one
 * or more frames, and the resulting pixels or function values are compared. Wiring lines connect
 * boxes, surfaces and functions declared in the other sections, so most checks read the colour
 * left in a small buffer surface. The fixture resets the shared script state first, because that
 * state outlives a single script. The memory tests at the end work without the fixture and expect
 * the process to stop with the out-of-memory message.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/messages.h"
#include "raster/VLM_Surface.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "support/test_support.h"
#include "timing/MusicSource.h"

namespace {

constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kBlue = 0x0000FFu;

// Scripts get two 4 x 2 pictures, red.bmp and blue.bmp, to load as surfaces.
struct ScriptFixture : ::testing::Test {
  TempDir dir;
  VLM_Surface screen{512, 256};
  std::unique_ptr<VLM_Script> script;

  // The reset comes first so that nothing left by an earlier test reaches this one.
  ScriptFixture() {
    resetSharedState();
    dir.write("red.bmp", makeBmp24(4, 2, std::vector<uint32_t>(8, kRed)));
    dir.write("blue.bmp", makeBmp24(4, 2, std::vector<uint32_t>(8, kBlue)));
  }
  // The quotes make the surface declaration read a file name instead of a width and height.
  std::string image(const std::string& name) const { return "\"" + dir.file(name) + "\""; }

  // Returns the loader's status: 0 for a usable script, 1 for an absent file, 2 for a refused one.
  // The previous script is replaced, so pointers found in it are no longer valid.
  int32_t load(const std::string& text) {
    dir.write("demo.vlm", text);
    script = std::make_unique<VLM_Script>();
    return script->load(dir.file("demo.vlm"));
  }
  // Boxes: copier cp, clear clr; functions on (1.0) and off (0.0);
  // surfaces red, blue and a blank 4 x 2 buffer buf.
  std::string standardScript(const std::string& wiring) const {
    // The wiring must end with a line feed, or the end marker would not stand on a line of its
    // own.
    return "[VLM_FX_Generator]\nVLM_BoxCopier cp\nVLM_BoxClearSurface clr\n[/VLM_FX_Generator]\n"
           "[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\nVLM_FnctConstante off\n[/VLM_Fonction]\n"
           "[VLM_Surface]\nVLM_Surface red " + image("red.bmp") + "\nVLM_Surface blue " + image("blue.bmp") +
           "\nVLM_Surface buf 4 2\n[/VLM_Surface]\n"
           "[CABLAGE]\n" + wiring + "[/CABLAGE]\n";
  }
  // The pictures are of one colour, so the first pixel speaks for the surface. The name must be
  // declared, since the result of the search is used unchecked.
  uint32_t pixelOf(const std::string& surface) { return script->findSurface(surface)->pixels[0]; }
};

}  // namespace

TEST_F(ScriptFixture, SectionsInAnyOrderWithFreeTextAndNamesOnTheNextLine) {
  // A declaration may share the header's line, and blanks before an end marker do no harm, unlike
  // the blank after one in the next test.
  ASSERT_EQ(load("free text\n[CABLAGE]\n[/CABLAGE]\n"
                 "[VLM_Surface] VLM_Surface a 8 8\n [/VLM_Surface]\n"
                 "[VLM_Fonction] some words VLM_FnctTime\n   t 1 0 0\n[/VLM_Fonction]\n"
                 "[VLM_FX_Generator]\n[/VLM_FX_Generator]\n"),
            0);
  EXPECT_EQ(script->boxCount(), 0u);
  EXPECT_EQ(script->functionCount(), 1u);
  EXPECT_EQ(script->surfaceCount(), 1u);
  ASSERT_NE(script->findFunction("t"), nullptr);
  script->frameAt(screen, 2.5f);
  EXPECT_FLOAT_EQ(script->findFunction("t")->value(), 2.5f);  // its parameters came from the name's line
}

TEST_F(ScriptFixture, MissingSectionsMakeTheScriptInvalid) {
  const std::string boxes = "[VLM_FX_Generator]\n[/VLM_FX_Generator]\n";
  const std::string functions = "[VLM_Fonction]\n[/VLM_Fonction]\n";
  const std::string surfaces = "[VLM_Surface]\n[/VLM_Surface]\n";
  EXPECT_EQ(load(boxes + functions + surfaces + "[CABLAGE]\n[/CABLAGE]\n"), 0);
  EXPECT_EQ(load(functions + surfaces + "[CABLAGE]\n[/CABLAGE]\n"), 2);
  // An opened section that is not closed counts as missing.
  EXPECT_EQ(load(boxes + "[VLM_Fonction]\n" + surfaces + "[CABLAGE]\n[/CABLAGE]\n"), 2);
  EXPECT_EQ(load(boxes + functions + surfaces), 2);
  EXPECT_EQ(load(boxes + functions + surfaces + "[CABLAGE]\n[/CABLAGE] \n"), 2);  // not exactly the marker
  EXPECT_EQ(load(boxes + functions + surfaces + "[CABLAGE]\n[/CABLAGE]"), 0);     // last line without line end
  script = std::make_unique<VLM_Script>();
  EXPECT_EQ(script->load(dir.file("absent.vlm")), 1);
}

TEST_F(ScriptFixture, ScriptsOverTheSizeLimitAreRefused) {
  const std::string valid = standardScript("");
  // The blanks after the last marker change nothing but the size: exactly the limit loads, one
  // byte more is refused.
  EXPECT_EQ(load(valid + std::string(kMaxScriptBytes - valid.size(), ' ')), 0);
  EXPECT_EQ(load(valid + std::string(kMaxScriptBytes - valid.size() + 1, ' ')), 2);
}

TEST_F(ScriptFixture, WindowsLineEndsReadLikeBareLineFeeds) {
  std::string text = standardScript("cp buf red on on\n");
  std::string crlf;
  // A carriage return left on the line would spoil the end markers, which have to match exactly,
  // as well as the last function name.
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_EQ(load(crlf), 0);
  script->frameAt(screen, 0.0f);
  EXPECT_EQ(pixelOf("buf"), kRed);
}

TEST_F(ScriptFixture, WiringLinesDrawInOrder) {
  struct Case {
    const char* name;
    const char* wiring;
    uint32_t expectedBuf;
  };
  // The buffer starts at 0, so 0 means that nothing was drawn. A misspelt input ends the function
  // list too, leaving the copier without switches. In the last case the third line turns the red
  // surface blue before the fourth copies it, which shows that a box runs once per line and sees
  // what earlier lines left behind.
  const Case cases[] = {
      {"plain line", "cp buf red on on\n", kRed},
      {"later line sees earlier", "cp buf red on on\ncp buf blue on on\n", kBlue},
      {"switch off", "cp buf red on off\n", 0},
      {"comments and blank lines", ";cp buf red on on\n\n   \n; cp buf blue\ncp buf blue on on\n", kBlue},
      {"misspelt input ends both lists", "cp buf typo red on on\n", 0},
      {"surface after functions is ignored", "cp buf red on on blue\n", kRed},
      {"missing function entries do nothing", "cp buf red on\n", 0},
      {"more than ten inputs are ignored", "cp buf red blue blue blue blue blue blue blue blue blue blue blue on on\n",
       kRed},
      {"more than ten functions are ignored", "cp buf red on on on on on on on on on on on on\n", kRed},
      {"box on two lines draws twice", "cp buf red on on\nclr buf on on\ncp red blue on on\ncp buf red on on\n",
       kBlue},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(load(standardScript(c.wiring)), 0) << c.name;
    script->frameAt(screen, 0.0f);
    EXPECT_EQ(pixelOf("buf"), c.expectedBuf) << c.name;
  }
}

TEST_F(ScriptFixture, OutIsTheScreenAsOutputAndFirstInput) {
  ASSERT_EQ(load(standardScript("cp OUT red on on\ncp buf OUT on on\ncp OUT OUT on on\n")), 0);
  // The zero expected at column 4 only means something if the screen starts out black.
  screen.clear();
  script->frameAt(screen, 0.0f);
  EXPECT_EQ(screen.pixels[0], kRed);
  EXPECT_EQ(screen.at(4, 0), 0u);  // the copy from the smaller surface stays in its rectangle
  EXPECT_EQ(pixelOf("buf"), kRed);
}

TEST_F(ScriptFixture, DuplicateNamesFindTheFirstDeclaration) {
  // Blue would mean that the second surface was taken, and 0 that the second box was.
  ASSERT_EQ(load("[VLM_FX_Generator]\nVLM_BoxCopier cp\nVLM_BoxClearSurface cp\n[/VLM_FX_Generator]\n"
                 "[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n"
                 "[VLM_Surface]\nVLM_Surface src " + image("red.bmp") + "\nVLM_Surface src " + image("blue.bmp") +
                 "\nVLM_Surface buf 4 2\n[/VLM_Surface]\n[CABLAGE]\ncp buf src on on\n[/CABLAGE]\n"),
            0);
  script->frameAt(screen, 0.0f);
  EXPECT_EQ(pixelOf("buf"), kRed);  // copier (not clear) from the red surface
}

TEST_F(ScriptFixture, LongNamesAndLinesStayInsideTheirStorage) {
  const std::string longName(400, 'n');
  // The 3000-character line is cut after 2559 characters; its remainder
  // "cp buf blue on on" runs as the next line.
  const std::string longLine = "cp buf red on on" + std::string(2559 - 16, ' ') + "cp buf blue on on\n";
  // Blue is drawn by the remainder of the long line, and the following line turns the buffer red
  // again, but only if its long function name is found.
  ASSERT_EQ(load("[VLM_FX_Generator]\nVLM_BoxCopier cp\n[/VLM_FX_Generator]\n"
                 "[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\nVLM_FnctSin " + longName + " 0 0 0 1\n[/VLM_Fonction]\n"
                 "[VLM_Surface]\nVLM_Surface red " + image("red.bmp") + "\nVLM_Surface blue " + image("blue.bmp") +
                 "\nVLM_Surface buf 4 2\n[/VLM_Surface]\n[CABLAGE]\n" + longLine +
                 "cp buf red " + longName + " on\n[/CABLAGE]\n"),
            0);
  script->frameAt(screen, 0.0f);
  EXPECT_EQ(pixelOf("buf"), kRed);  // the long function name matched by its first 255 characters
  // Without that following line the remainder has the last word, so blue proves that it ran.
  ASSERT_EQ(load(standardScript(longLine)), 0);
  script->frameAt(screen, 0.0f);
  EXPECT_EQ(pixelOf("buf"), kBlue);
  // A free word of 1500 characters in a section is cut and skipped.
  ASSERT_EQ(load("[VLM_FX_Generator]\n" + std::string(1500, 'w') + "\nVLM_BoxCopier cp\n[/VLM_FX_Generator]\n"
                 "[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n[VLM_Surface]\nVLM_Surface red " +
                 image("red.bmp") + "\nVLM_Surface blue " + image("blue.bmp") +
                 "\nVLM_Surface buf 4 2\n[/VLM_Surface]\n[CABLAGE]\n" + longLine + "[/CABLAGE]\n"),
            0);
  script->frameAt(screen, 0.0f);
  EXPECT_EQ(pixelOf("buf"), kBlue);
}

TEST_F(ScriptFixture, FunctionsNobodyWiresAreUpdatedEveryFrame) {
  ASSERT_EQ(load("[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\nVLM_FnctTime t 2 10 5\n"
                 "[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\n[/CABLAGE]\n"),
            0);
  const float times[] = {0.0f, 10.0f, 11.0f};
  // The value is 2 * (time - 10) + 5: -15 at time 0, 5 at 10 and 7 at 11.
  const float expected[] = {-15.0f, 5.0f, 7.0f};
  for (int i = 0; i < 3; ++i) {
    script->frameAt(screen, times[i]);
    EXPECT_FLOAT_EQ(script->findFunction("t")->value(), expected[i]);
  }
}

TEST_F(ScriptFixture, MusicSourceIsRefreshedBeforeTheFunctions) {
  // Declared before the script that keeps a pointer to it, so it is destroyed after it.
  FixedMusicSource music(MusicPosition{4, 10, 0});
  dir.write("demo.vlm", "[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\nVLM_FnctIntervale in 3 5\n"
                        "[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\n[/CABLAGE]\n");
  VLM_Script withMusic(&music);
  ASSERT_EQ(withMusic.load(dir.file("demo.vlm")), 0);
  withMusic.frameAt(screen, 0.0f);
  // Position 4 lies between 3 and 5; the function sees it only if the source was read first in the
  // same frame.
  EXPECT_FLOAT_EQ(withMusic.findFunction("in")->value(), 1.0f);
  EXPECT_TRUE(sharedState().presentEnabled);
}

// 3000 legal surfaces of 2048 x 2048 would need 48 GiB: the ceiling on all
// surfaces stops the load after 512 MiB with the engine's own message.
TEST(ScriptMemory, SurfacesBeyondTheCeilingEndWithTheOutOfMemoryMessage) {
  TempDir dir;
  std::string surfaces;
  // Each surface takes 2048 x 2048 x 4 bytes, or 16 MiB, so 32 fill the 512 MiB and the next one
  // is refused.
  for (int i = 0; i < 3000; ++i) surfaces += "VLM_Surface s" + std::to_string(i) + " 2048 2048\n";
  dir.write("demo.vlm", "[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\n[/VLM_Fonction]\n"
                        "[VLM_Surface]\n" + surfaces + "[/VLM_Surface]\n[CABLAGE]\n[/CABLAGE]\n");
  // Runs the real program, so the exit code and the text on its error stream are checked as a user
  // meets them.
  const RunResult result = runRender({"--script", "demo.vlm"}, dir.path());
  EXPECT_EQ(result.exitCode, 9999 & 0xFF);
  EXPECT_NE(result.err.find(std::string("FATAL ERROR: ") + kOutOfMemoryMessage), std::string::npos) << result.err;
}

// Memory that runs out below the ceiling (here under an address-space limit)
// ends the same way instead of in terminate.
TEST(ScriptMemory, FailingAllocationsWhileLoadingEndWithTheOutOfMemoryMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves the address space that the limit would cut";
#else
  TempDir dir;
  std::string surfaces;
  for (int i = 0; i < 200; ++i) surfaces += "VLM_Surface s" + std::to_string(i) + " 2048 2048\n";
  dir.write("demo.vlm", "[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\n[/VLM_Fonction]\n"
                        "[VLM_Surface]\n" + surfaces + "[/VLM_Surface]\n[CABLAGE]\n[/CABLAGE]\n");
  // Runs in the child of EXPECT_EXIT, because the lowered limit can't be allowed to stay on the
  // test process.
  const auto loadUnderLimit = [&dir] {
    // A ceiling of 1 TiB keeps the budget out of the way, so the allocation itself has to fail.
    VLM_Surface::setBudget(int64_t{1} << 40);
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    // The first number is the size of the address space in pages. Exit code 2 keeps a failed
    // preparation apart from the expected stop.
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(2);
    std::fclose(statm);
    // The limit is what is mapped already plus 256 MiB, while 200 surfaces of 16 MiB need about 3
    // GiB.
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{256} << 20);
    const rlimit addressSpace{limit, limit};
    setrlimit(RLIMIT_AS, &addressSpace);
    VLM_Script script;
    script.load(dir.file("demo.vlm"));
    // Reached only if the load survives; code 0 then fails the expectation.
    std::_Exit(0);
  };
  EXPECT_EXIT(loadUnderLimit(), ::testing::ExitedWithCode(9999 & 0xFF), kOutOfMemoryMessage);
#endif
}
