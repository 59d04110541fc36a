/*
 * Runs the renderer as a separate process on small scripts written to temporary folders, and
 * judges it from outside: by exit code, printed text and the pixels of the images it writes. Most
 * scripts come from scriptWith, which wraps the lines under test in the sections the loader
 * expects. The last part gives the companion tools a similar check of their help and their refusal
 * to run without arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "raster/VLM_Surface.h"
#include "support/instruction_levels.h"
#include "support/test_modules.h"
#include "support/test_support.h"

namespace {

// Stops before [CABLAGE], so that a case can append a wiring section of its own.
const std::string kEmptySections =
    "[VLM_FX_Generator]\n[/VLM_FX_Generator]\n[VLM_Fonction]\n[/VLM_Fonction]\n[VLM_Surface]\n[/VLM_Surface]\n";

// Each argument is pasted straight before a closing tag, so its last line must end with a newline.
// An empty argument leaves its section present but empty.
std::string scriptWith(const std::string& boxes, const std::string& functions, const std::string& surfaces,
                       const std::string& wiring) {
  return "[VLM_FX_Generator]\n" + boxes + "[/VLM_FX_Generator]\n[VLM_Fonction]\n" + functions +
         "[/VLM_Fonction]\n[VLM_Surface]\n" + surfaces + "[/VLM_Surface]\n[CABLAGE]\n" + wiring + "[/CABLAGE]\n";
}

}  // namespace

TEST(Render, FatalErrorsPrintTheirMessageAndExitWith9999) {
  struct Case {
    const char* name;
    std::string script;
    const char* message;
  };
  // Two cases pin down how a file name is recognized. With a tab before the quote the line is read
  // as a size, hence the size message. With a blank after the closing quote, that quote stays in
  // the file name and shows up in the message.
  const Case cases[] = {
      {"invalid script", "[CABLAGE]\n[/CABLAGE]\n", "Script non valide!!"},
      {"unknown box type", scriptWith("VLM_BoxNothing b\n", "", "", ""),
       "[VLM_FX_Generator] : Type de FXBOX inconnu!! : VLM_BoxNothing"},
      {"unknown function type", scriptWith("", "VLM_FnctNothing f\n", "", ""),
       "[VLM_Fonction] : Type de fonction inconnue!! : VLM_FnctNothing"},
      {"surface too large", scriptWith("", "", "VLM_Surface s 2049 10\n", ""), "TAILLE DE LA SURFACE NON VALIDE"},
      {"surface of zero rows", scriptWith("", "", "VLM_Surface s 10 0\n", ""), "TAILLE DE LA SURFACE NON VALIDE"},
      {"quote after a tab", scriptWith("", "", "VLM_Surface s \t\"a.bmp\"\n", ""), "TAILLE DE LA SURFACE NON VALIDE"},
      {"missing image", scriptWith("", "", "VLM_Surface s \"nothing.bmp\"\n", ""),
       "Impossible de charger le fichier nothing.bmp"},
      {"blank after the closing quote", scriptWith("", "", "VLM_Surface s \"a.bmp\" \n", ""),
       "Impossible de charger le fichier a.bmp\""},
      {"undefined box in the wiring", kEmptySections + "[CABLAGE]\nghost OUT\n[/CABLAGE]\n",
       "variable de type FXBOX non définie : ghost"},
      {"undefined output surface", scriptWith("VLM_BoxZoomer z\n", "", "", "z nowhere\n"),
       "[CABLAGE] : Surface de sortie non définie : nowhere"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("demo.vlm", c.script);
    const RunResult result = runRender({"--script", "demo.vlm"}, dir.path());
    // The parent sees the low 8 bits of the code: 9999 = 39 * 256 + 15, so 15.
    EXPECT_EQ(result.exitCode, 9999 & 0xFF) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
  }
  // The folder stays empty here, so the script itself is what cannot be opened. The code is the
  // same 15.
  TempDir dir;
  const RunResult missing = runRender({"--script", "absent.vlm"}, dir.path());
  EXPECT_EQ(missing.exitCode, 15);
  EXPECT_NE(missing.err.find("Script non trouvé!!"), std::string::npos);
}

// The JPEG library's message after the file's name on standard error, exit code 1.
TEST(Render, DataTheJpegLibraryCannotDecodeEndsWithItsMessage) {
  TempDir dir;
  // The same BMP bytes go under both names. The surface takes the .jpg name as a sign of JPEG
  // data, while the two voxel boxes decode their file as JPEG even when it is named .bmp. The 0x42
  // 0x4d in the message are the letters BM that open a BMP.
  dir.write("logo.bmp", makeBmp24(8, 8, std::vector<uint32_t>(64, 0x808080u)));
  dir.write("logo.jpg", makeBmp24(8, 8, std::vector<uint32_t>(64, 0x808080u)));
  const std::pair<std::string, const char*> cases[] = {
      {scriptWith("", "", "VLM_Surface s \"logo.jpg\"\n", ""), "logo.jpg"},
      {scriptWith("VLM_BoxVoxelTunnel cave logo.bmp\n", "", "", ""), "logo.bmp"},
      {scriptWith("VLM_BoxVoxelTwist twist logo.bmp\n", "", "", ""), "logo.bmp"}};
  for (const auto& [script, file] : cases) {
    dir.write("demo.vlm", script);
    const RunResult result = runRender({"--script", "demo.vlm"}, dir.path());
    EXPECT_EQ(result.exitCode, 1) << script;
    EXPECT_EQ(result.err, std::string(file) + ": Not a JPEG file: starts with 0x42 0x4d\n") << script;
    EXPECT_EQ(result.out, "") << script;
  }
}

TEST(Render, ParameterErrorsAreReportedAndLoadingGoesOn) {
  TempDir dir;
  // The faulty box stands before the faulty function, so seeing both messages proves that loading
  // went on after the first one.
  dir.write("demo.vlm", scriptWith("VLM_BoxFader f Sub\n", "VLM_FnctTracker t 0 1 0 0123456789G\n", "", ""));
  const RunResult result = runRender({"--script", "demo.vlm"}, dir.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.err.find("VLM_BoxFader MODE non valide!!"), std::string::npos);
  EXPECT_NE(result.err.find("VLM_FnctTracker non valide!!"), std::string::npos);
}

TEST(Render, WritesFramesAtTheListedTimesAndPositions) {
  TempDir dir;
  // Clear the screen, then fade a white surface in by the demo time and copy
  // it out only while pattern 2 plays.
  dir.write("white.bmp", makeBmp24(512, 256, std::vector<uint32_t>(512 * 256, 0xFFFFFFu)));
  // The wiring runs from top to bottom in each frame. Copying white into buf before the fade
  // undoes the previous frame's fade; without it the second frame would keep the 0x7E7E7E of the
  // first, since level 255 leaves the buffer as it is.
  dir.write("demo.vlm", scriptWith("VLM_BoxCopier cp\nVLM_BoxFader fade mul\n",
                                   "VLM_FnctTime t 1 0 0\nVLM_FnctSin on 0 0 0 1\nVLM_FnctIntervale p2 2 2\n",
                                   "VLM_Surface white \"white.bmp\"\nVLM_Surface buf 512 256\n",
                                   "cp buf white on on\nfade buf t on on\ncp OUT buf on p2\n"));
  // The fixed position keeps pattern 2 playing at both times, so p2 lets the copy to the screen
  // through. %d becomes the index in the list of times, counted from 0.
  const RunResult fixed = runRender({"--script", "demo.vlm", "--times", "0.5,1", "--position", "2:0:0", "--out",
                                     "frame_%d.bmp"},
                                    dir.path());
  ASSERT_EQ(fixed.exitCode, 0) << fixed.err;
  VLM_Surface frame0;
  VLM_Surface frame1;
  loadBmpInto(frame0, dir.file("frame_0.bmp"));
  loadBmpInto(frame1, dir.file("frame_1.bmp"));
  // Time 0.5 gives 0.5 * 255 = 127.5, cut to level 127; the resulting 126 is 0x7E in each channel.
  EXPECT_EQ(frame0.pixels[0], 0x7E7E7Eu);  // level 127: 255 * 127 >> 8 = 126
  EXPECT_EQ(frame1.pixels[0], 0xFFFFFFu);  // level 255 is skipped in "mul"

  // At 120 BPM a pattern lasts 4 s: 5 s is in pattern 1, 9 s in pattern 2.
  const RunResult stream =
      runRender({"--script", "demo.vlm", "--times", "5,9", "--bpm", "120", "--out", "s_%d.bmp"}, dir.path());
  ASSERT_EQ(stream.exitCode, 0) << stream.err;
  VLM_Surface pattern1;
  VLM_Surface pattern2;
  loadBmpInto(pattern1, dir.file("s_0.bmp"));
  loadBmpInto(pattern2, dir.file("s_1.bmp"));
  // p2 is closed in pattern 1, so nothing is copied over the cleared screen.
  EXPECT_EQ(pattern1.pixels[0], 0u);
  // The demo time is 9 here, well past 1, and the white is still unchanged: the fade level stays
  // at its maximum.
  EXPECT_EQ(pattern2.pixels[0], 0xFFFFFFu);

  // Without --times one frame is rendered, so a name without %d is accepted. The ending of the
  // name selects the format.
  const RunResult png = runRender({"--script", "demo.vlm", "--out", "f.png"}, dir.path());
  ASSERT_EQ(png.exitCode, 0) << png.err;
  const std::vector<uint8_t> pngBytes = readBytes(dir.file("f.png"));
  ASSERT_GT(pngBytes.size(), 8u);
  // A PNG file starts with the byte 0x89 followed by these three letters.
  EXPECT_EQ(std::string(pngBytes.begin() + 1, pngBytes.begin() + 4), "PNG");

  // Two frames at 2 a second fall at 0 and 0.5 s. Reading buf instead of the screen shows the fade
  // whatever pattern plays, so no position is given.
  const RunResult surface = runRender(
      {"--script", "demo.vlm", "--fps", "2", "--frames", "2", "--surface", "buf", "--out", "buf_%d.bmp"},
      dir.path());
  ASSERT_EQ(surface.exitCode, 0) << surface.err;
  VLM_Surface buf0;
  loadBmpInto(buf0, dir.file("buf_0.bmp"));
  EXPECT_EQ(buf0.pixels[0], 0u);  // t = 0: level 0 turns the buffer black
  VLM_Surface buf1;
  loadBmpInto(buf1, dir.file("buf_1.bmp"));
  EXPECT_EQ(buf1.pixels[0], 0x7E7E7Eu);
}

TEST(Render, HelpPrintsTheUsage) {
  TempDir dir;
  const RunResult help = runRender({"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  // The texts are searched for one by one, so the wording and order of the usage can change
  // freely.
  for (const char* option :
       {"--script", "--times", "--position", "--bpm", "--out", "--surface", "--fps", "--frames", "VELMOR_ISA"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

TEST(Render, InstructionLevelOutsideTheAcceptedNamesIsRefused) {
  TempDir dir;
  dir.write("s.vlm", scriptWith("", "", "", ""));
  // Names must match exactly: a shortened name, capitals, an unknown level and a trailing blank
  // are each refused.
  for (const char* value : {"avx", "AVX2", "sse2", "avx512 "}) {
    // Set in the test's own environment for the renderer to inherit. The checks in this loop are
    // EXPECT, because an ASSERT would leave the test before unsetenv and pass the bad value on to
    // later tests.
    setenv(cpu_features::kLevelVariable, value, 1);
    const RunResult result = runRender({"--script", "s.vlm"}, dir.path());
    EXPECT_EQ(result.exitCode, 1) << value;
    EXPECT_NE(result.err.find("use baseline, avx2 or avx512"), std::string::npos) << value << ": " << result.err;
  }
  unsetenv(cpu_features::kLevelVariable);
  // Every accepted name renders, also above what the processor has.
  for (const auto level : {cpu_features::Level::kBaseline, cpu_features::Level::kAvx2, cpu_features::Level::kAvx512}) {
    // Must live until the renderer has returned, as the child process takes its level from it.
    ScopedInstructionLevel scoped(level);
    const RunResult result = runRender({"--script", "s.vlm", "--checksums"}, dir.path());
    EXPECT_EQ(result.exitCode, 0) << cpu_features::levelName(level) << ": " << result.err;
  }
}

TEST(Render, AModuleInEngineIniTimesFramesByItsOwnSpeedAndTempo) {
  TempDir dir;
  // White on the screen only while order position 1 plays. The generated
  // module reaches it at frame 254016 (5.76 s); a stream at 60 BPM would
  // take 8 s.
  dir.write("white.bmp", makeBmp24(512, 256, std::vector<uint32_t>(512 * 256, 0xFFFFFFu)));
  // Order 0 has 32 rows of 5292 frames at speed 6 and 32 rows of 2646 at speed 3: 169344 + 84672 =
  // 254016 frames.
  dir.write("timing.mod", speedAndTempoChangingModule());
  dir.write("demo.vlm", scriptWith("VLM_BoxCopier cp\n", "VLM_FnctSin on 0 0 0 1\nVLM_FnctIntervale p1 1 1\n",
                                   "VLM_Surface white \"white.bmp\"\n", "cp OUT white on p1\n"));
  dir.write("Engine.ini", "[VLM_SCRIPT]\nFileName = demo.vlm\n[VLM_ZIK]\nType = 0\nFileName = timing.mod\n");
  struct Case {
    std::vector<std::string> args;
    uint32_t before, after;  // pixel (0, 0) at 5.75 s and 5.77 s
  };
  // Engine.ini alone uses the module's clock, and the two times lie on either side of the change.
  // --position replaces that clock with a fixed order 1, white at both times; --bpm replaces it
  // with a stream still in pattern 0, black at both.
  const Case cases[] = {
      {{"--ini", "Engine.ini"}, 0u, 0xFFFFFFu},
      {{"--ini", "Engine.ini", "--position", "1:0:0"}, 0xFFFFFFu, 0xFFFFFFu},
      {{"--ini", "Engine.ini", "--bpm", "60"}, 0u, 0u},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    for (const char* more : {"--times", "5.75,5.77", "--out", "m_%d.bmp"}) args.push_back(more);
    const RunResult result = runRender(args, dir.path());
    // Every case writes the same two file names, so a failed run has to stop here or the images of
    // the case before would be compared.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    VLM_Surface before;
    VLM_Surface after;
    loadBmpInto(before, dir.file("m_0.bmp"));
    loadBmpInto(after, dir.file("m_1.bmp"));
    EXPECT_EQ(before.pixels[0], c.before) << c.args.back();
    EXPECT_EQ(after.pixels[0], c.after) << c.args.back();
  }
  // Only the music name changes; the script still exists, so the failure comes from the music.
  dir.write("Engine.ini", "[VLM_SCRIPT]\nFileName = demo.vlm\n[VLM_ZIK]\nType = 0\nFileName = absent.mod\n");
  const RunResult missing = runRender({"--ini", "Engine.ini"}, dir.path());
  EXPECT_EQ(missing.exitCode, 15);
  EXPECT_NE(missing.err.find("Can't load music"), std::string::npos);
}

TEST(Render, OutWithoutAFrameIndexTakesOneFrameOnly) {
  TempDir dir;
  dir.write("demo.vlm", scriptWith("", "", "", ""));
  // Two frames would land in the same file. The request is refused with a message that mentions
  // %d, and before anything is written.
  const RunResult several = runRender({"--script", "demo.vlm", "--times", "0,1", "--out", "f.bmp"}, dir.path());
  EXPECT_EQ(several.exitCode, 2);
  EXPECT_NE(several.err.find("%d"), std::string::npos) << several.err;
  EXPECT_TRUE(readBytes(dir.file("f.bmp")).empty());
  // The frame count matters, not the option it comes from: --frames 3 is refused like a list of
  // two times.
  const RunResult frames =
      runRender({"--script", "demo.vlm", "--fps", "10", "--frames", "3", "--out", "f.bmp"}, dir.path());
  EXPECT_EQ(frames.exitCode, 2);
  const RunResult one = runRender({"--script", "demo.vlm", "--times", "1", "--out", "f.bmp"}, dir.path());
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_FALSE(readBytes(dir.file("f.bmp")).empty());
}

TEST(Tools, HelpPrintsTheUsageAndWritesNothing) {
  struct Case {
    std::string program;
    std::vector<std::string> mentions;
  };
  // The paths are macros supplied by the build; the module converter is tested when its macro is
  // defined.
  std::vector<Case> cases = {
      {VELMOR_GEN_SHOWCASE_PATH, {"OUTPUT_FOLDER"}},
      {VELMOR_GEN_TEST_DEMO_PATH, {"FOLDER", "--show-infos"}},
#ifdef VELMOR_MODULE_TO_STREAM_PATH
      {VELMOR_MODULE_TO_STREAM_PATH, {"MODULE", "OUTPUT"}},
#endif
  };
  for (const Case& c : cases) {
    TempDir dir;
    const RunResult help = runProgram(c.program, {"--help"}, dir.path());
    EXPECT_EQ(help.exitCode, 0) << c.program;
    for (const std::string& word : c.mentions) EXPECT_NE(help.out.find(word), std::string::npos) << c.program;
    // Checked before the second run, so that a file found here can only come from --help.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.program;
    const RunResult none = runProgram(c.program, {}, dir.path());
    EXPECT_NE(none.exitCode, 0) << c.program;
    EXPECT_FALSE(none.err.empty()) << c.program;
  }
}

// --ini with no script name opens the script the way the engine does: an
// empty name cannot be opened.
TEST(Render, AnIniThatNamesNoScriptStopsAsTheEngineDoes) {
  TempDir dir;
  // Type 1 is a stream, which needs no module to be loaded, so the absent music.wav does not hide
  // the script error.
  dir.write("Engine.ini", "[VLM_SCRIPT]\n[VLM_ZIK]\nType = 1\nFileName = music.wav\n");
  const RunResult result = runRender({"--ini", "Engine.ini"}, dir.path());
  EXPECT_EQ(result.exitCode, 9999 & 0xFF);
  EXPECT_NE(result.err.find("Script non trouvé!!"), std::string::npos) << result.err;
  // Giving --ini counts as choosing a script, even an empty one, so the complaint about the
  // missing option must not appear.
  EXPECT_EQ(result.err.find("--script is required"), std::string::npos) << result.err;
}
