/*
 * Tests the parts behind live editing of a demo: the list of files to watch, the watcher that
 * notices changes, and the session that reloads the script. The long session test runs in a
 * temporary folder, loads a good script, then breaks it in several ways and checks that picture
 * and seeking carry on from the last good one. Its steps build on each other, so their order
 * matters. The last test covers the status line's text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "author/AuthorSession.h"
#include "author/FileWatcher.h"
#include "author/author_overlay.h"
#include "base/messages.h"
#include "raster/checksum.h"
#include "support/test_support.h"

namespace {

// Installs the author mode's sink for the scope of a test.
class AuthorSink {
 public:
  // Tying the sink to a scope removes it even when an ASSERT leaves the test early. It is declared
  // before the session that refers to it, and so outlives it.
  AuthorSink() { sink.install(); }
  ~AuthorSink() { AuthorMessageSink::uninstall(); }
  AuthorMessageSink sink;
};

// Copies pic.bmp to the screen, which makes the expected pixel the bitmap's own colour. The
// failing cases below search this text for "cp OUT", "pic.bmp" and "VLM_BoxCopier cp"; if one were
// gone, replace() would throw.
const char* const kGoodScript =
    "[VLM_FX_Generator]\nVLM_BoxCopier cp\n[/VLM_FX_Generator]\n[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\n"
    "[/VLM_Fonction]\n[VLM_Surface]\nVLM_Surface pic \"pic.bmp\"\n[/VLM_Surface]\n[CABLAGE]\ncp OUT pic on on\n"
    "[/CABLAGE]\n";

}  // namespace

TEST(DemoFiles, EngineIniTheScriptTheMusicAndEveryFileNameInTheScript) {
  // Numbers such as 0.35 and -1.5 hold a dot but are no file names, and the second mention of
  // pic.bmp, in a script comment, adds no second entry.
  const std::vector<std::string> files =
      demoFiles("Engine.ini", "demo.vlm", "song.mod",
                "VLM_Surface a \"pic.bmp\"\nVLM_BoxVoxelTunnel t hills.jpg\nVLM_FnctSin s 0.35 -1.5 0 1\n"
                "VLM_BoxObjet3D o knot.lwo 2\n; pic.bmp again\n");
  const std::vector<std::string> expected{"Engine.ini", "demo.vlm", "song.mod", "pic.bmp", "hills.jpg", "knot.lwo"};
  EXPECT_EQ(files, expected);
}

TEST(FileWatcher, ASaveACreationAndARemovalAreChanges) {
  TempDir dir;
  dir.write("a.txt", "one");
  FileWatcher watcher;
  // b.txt does not exist yet; its absence is part of the starting state, so creating it later
  // counts as a change.
  watcher.watch({dir.file("a.txt"), dir.file("b.txt")});
  EXPECT_FALSE(watcher.changed());
  // The new text is also one byte longer, so the file differs in size as well as in time.
  dir.write("a.txt", "two!");
  EXPECT_TRUE(watcher.changed());
  // Asking takes the present state as the new reference, so one save is reported once.
  EXPECT_FALSE(watcher.changed());
  dir.write("b.txt", "new");
  EXPECT_TRUE(watcher.changed());
  ASSERT_EQ(unlink(dir.file("a.txt").c_str()), 0);
  EXPECT_TRUE(watcher.changed());
}

TEST(AuthorSession, AFailedReloadKeepsTheLastGoodScriptAndSaysWhy) {
  TempDir dir;
  dir.write("pic.bmp", makeBmp24(512, 256, std::vector<uint32_t>(512 * 256, 0x336699u)));
  writeJpegFile(dir.file("start.jpg"), 512, 256, std::vector<uint32_t>(512 * 256, 0));
  dir.write("Engine.ini",
            "[OPTIONS]\nStartImage = start.jpg\n[VLM_SCRIPT]\nFileName = demo.vlm\n[VLM_ZIK]\nType = 1\n"
            "FileName = none.flac\nBPM = 120\n");
  dir.write("demo.vlm", kGoodScript);
  dir.write("bad.jpg", "not a picture");
  dir.write("none.flac", "");  // the checker only opens music without a player
  InFolder folder(dir.path());
  AuthorSink sink;
  AuthorSession session(sink.sink);
  ASSERT_TRUE(session.reload(1.0)) << (session.findings().empty() ? "" : session.findings().front());
  // reload() itself draws a frame: no call to frame() has been made yet.
  EXPECT_EQ(session.screen().pixels[0], 0x336699u);
  const uint64_t good = surfaceChecksum(session.screen());

  struct Case {
    const char* what;
    std::string script;
    const char* message;
  };
  // Each script has a single kind of fault, paired with a part of the message its first finding
  // must contain.
  const Case cases[] = {
      {"unknown box in the wiring", std::string(kGoodScript).replace(std::string(kGoodScript).find("cp OUT"), 2, "cq"),
       "variable de type FXBOX non définie : cq"},
      {"missing end marker", "[VLM_FX_Generator]\n[CABLAGE]\n[/CABLAGE]\n", "Script non valide!!"},
      {"missing picture", std::string(kGoodScript).replace(std::string(kGoodScript).find("pic.bmp"), 7, "gone.bmp"),
       "Impossible de charger le fichier gone.bmp"},
      {"undecodable JPEG", std::string(kGoodScript).replace(std::string(kGoodScript).find("pic.bmp"), 7, "bad.jpg"),
       "Not a JPEG file"},
      {"missing object", std::string(kGoodScript).replace(std::string(kGoodScript).find("VLM_BoxCopier cp"), 16,
                                                          "VLM_BoxCopier cp\nVLM_BoxObjet3D knot gone.lwo"),
       "impossible d'ouvrir le fichier: gone.lwo"},
  };
  // No good script is loaded between the cases, so each one also shows that earlier failures left
  // the session intact.
  for (const Case& c : cases) {
    dir.write("demo.vlm", c.script);
    EXPECT_FALSE(session.reload(2.0)) << c.what;
    ASSERT_FALSE(session.findings().empty()) << c.what;
    EXPECT_NE(session.findings().front().find(c.message), std::string::npos) << session.findings().front();
    // The checker's finding, with the place in the script.
    EXPECT_EQ(session.findings().front().rfind("demo.vlm:", 0), 0u) << session.findings().front();
    EXPECT_TRUE(session.frame(2.5)) << c.what;  // the last good script goes on
    // The picture does not move, so the frame at 2.5 s must equal the one taken after the first
    // reload.
    EXPECT_EQ(surfaceChecksum(session.screen()), good) << c.what;
    EXPECT_TRUE(session.seek(0.5)) << c.what;  // seeks use the last good text
  }
  // A good reload must also clear the findings of the last failure.
  dir.write("demo.vlm", kGoodScript);
  EXPECT_TRUE(session.reload(3.0));
  EXPECT_TRUE(session.findings().empty());

  // A stream's sections are 4-beat bars: 2 s at 120 BPM.
  double start = 0.0;
  double end = 0.0;
  // Four beats at 120 BPM last 4 * 60 / 120 = 2 s, so 5.0 falls in the bar from 4 to 6.
  session.sectionAround(5.0, start, end);
  EXPECT_DOUBLE_EQ(start, 4.0);
  EXPECT_DOUBLE_EQ(end, 6.0);
  EXPECT_DOUBLE_EQ(session.nextSection(5.0), 6.0);
  // The result is the start of the bar before the current one, not the current bar's own start at
  // 4.0. In the first bar it stays at 0.
  EXPECT_DOUBLE_EQ(session.previousSection(5.0), 2.0);
  EXPECT_DOUBLE_EQ(session.previousSection(1.0), 0.0);
}

TEST(AuthorOverlay, StatusLineForAModuleAndAStream) {
  AuthorStatus status;
  status.time = 12.345;
  status.position.pattern = 3;
  status.position.row = 12;
  status.framesPerSecond = 60.0;
  status.renderMilliseconds = 2.1;
  // The module form is the default, as `module` has not been set here. The stream form below shows
  // beats instead: 12.345 * 120 / 60 = 24.69.
  EXPECT_EQ(authorStatusLine(status), "t 12.35 s  order 3 row 12  60.0 fps  2.10 ms");
  status.module = false;
  status.streamTempo = 120.0;
  status.paused = true;
  status.looping = true;
  EXPECT_EQ(authorStatusLine(status), "t 12.35 s  beat 24.69  60.0 fps  2.10 ms  paused  loop");
}
