/*
 * Runs the script checker on small demo scripts broken in known ways and compares each finding's
 * file, line, column, severity and text with a table. The scripts are made by changing a clean
 * text, by filling in four sections, or written out whole, and writeFiles puts the pictures,
 * palette and object they name into a fresh temporary folder. Other tests check whole folders
 * through their Engine.ini, the guide's examples, and the built velmor-check program with its exit
 * codes. Lists of findings are turned into text by describe, so a failing test shows what the
 * checker said.
 */
#include "check/demo_check.h"

#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "script/shared_state.h"
#include "support/test_support.h"

namespace {

// One expected finding: its line, the text its column points at on that
// line, its severity and a piece of its text.
struct Expected {
  // Counted from 1 in the script text, so adding a line to a script moves the numbers of all cases
  // below that line.
  int line;
  // The first place this text occurs on the line counts. In `copy OUT pic on on` the anchor `on`
  // therefore means the first of the two switches.
  std::string anchor;
  Severity severity;
  // Matched as a substring, so a case can pin down the part of the message that matters and leave
  // the rest free to change.
  std::string fragment;
};

struct BrokenScript {
  // Also becomes the GoogleTest parameter name, so it must be letters, digits or underscores and
  // unique within its table.
  const char* name;
  std::string script;
  // The complete list in the order the checker reports it; a finding too many or too few fails the
  // case.
  std::vector<Expected> findings;
};

// A small script that checks clean; the cases change one thing in it.
// Lines: boxes 2-3, functions 6-7, surfaces 10, wiring 13-14.
std::string cleanScript() {
  // The table's line numbers rest on this layout, and its replacements on the exact wording. `on`
  // feeds switches in both wiring lines while `level` is used once, so taking `level` out of the
  // wiring leaves it unused.
  return "[VLM_FX_Generator]\n"
         "VLM_BoxCopier copy\n"
         "VLM_BoxFader fade mul\n"
         "[/VLM_FX_Generator]\n"
         "[VLM_Fonction]\n"
         "VLM_FnctSin on 0 0 0 1\n"
         "VLM_FnctTime level 0.5 0 0\n"
         "[/VLM_Fonction]\n"
         "[VLM_Surface]\n"
         "VLM_Surface pic \"pic.jpg\"\n"
         "[/VLM_Surface]\n"
         "[CABLAGE]\n"
         "copy OUT pic on on\n"
         "fade OUT level on on\n"
         "[/CABLAGE]\n";
}

// Changes only the first match. The slash keeps headers and end markers apart: `[VLM_Fonction]`
// does not match inside `[/VLM_Fonction]`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // Catches a case whose search text is no longer in the clean script; it would otherwise test an
  // unchanged script. The text then comes back as it was, since replace throws when given npos as
  // a position.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A script of sections holding the lines given. With one line in each,
// the box is on line 2, the function on 5, the surface on 8, the wiring 11.
std::string script(const std::string& boxes, const std::string& functions, const std::string& surfaces,
                   const std::string& wiring) {
  return "[VLM_FX_Generator]\n" + boxes + "[/VLM_FX_Generator]\n[VLM_Fonction]\n" + functions +
         "[/VLM_Fonction]\n[VLM_Surface]\n" + surfaces + "[/VLM_Surface]\n[CABLAGE]\n" + wiring + "[/CABLAGE]\n";
}

std::vector<uint32_t> grey(int32_t width, int32_t height) {
  // The cast comes before the multiplication so that the product is computed in size_t, not in 32
  // bits. The three colour bytes are equal, which makes the pixel grey.
  return std::vector<uint32_t>(static_cast<size_t>(width) * height, 0x404040u);
}

// The files the cases name.
void writeFiles(const TempDir& dir) {
  // The sizes are what the cases turn on: 512 x 256 is the output's size, and the square files are
  // too small, too large or just right depending on the box that reads them.
  writeJpegFile(dir.file("pic.jpg"), 512, 256, grey(512, 256));
  writeJpegFile(dir.file("tex256.jpg"), 256, 256, grey(256, 256));
  writeJpegFile(dir.file("tex512.jpg"), 512, 512, grey(512, 512));
  // The two files written with the extra argument are the ones the voxel tunnel cases name as
  // height maps, one of the needed 512 x 512 and one too small.
  writeJpegFile(dir.file("map512.jpg"), 512, 512, grey(512, 512), true);
  writeJpegFile(dir.file("map256.jpg"), 256, 256, grey(256, 256), true);
  dir.write("hills.bmp", makeBmp24(512, 512, grey(512, 512)));
  // The capital ending is the point of this file: its content is a BMP, but its name is not taken
  // for one.
  dir.write("upper.BMP", makeBmp24(8, 8, grey(8, 8)));
  // Six pixels wide, so not a multiple of 4, which is what the BMP width case needs.
  dir.write("narrow.bmp", makeBmp24(6, 4, grey(6, 4)));
  // 100 bytes where a palette needs 768.
  dir.write("short.pal", std::vector<uint8_t>(100, 7));
  // Written whole, read back and cut to half its bytes. The header survives, so the size can still
  // be read, while the picture data ends early and draws the JPEG library's warning.
  writeJpegFile(dir.file("cut.jpg"), 512, 256, grey(512, 256));
  std::vector<uint8_t> cut = readBytes(dir.file("cut.jpg"));
  cut.resize(cut.size() / 2);
  dir.write("cut.jpg", cut);
  // A real object from the showcase, so that the object mode cases get past loading and report the
  // mode alone.
  const std::vector<uint8_t> object = readBytes(std::string(VELMOR_SOURCE_DIR) + "/demo/torus.lwo");
  dir.write("ring.lwo", object);
}

// Turns an anchor into the column a finding should carry, counted in bytes from 1. In `copy OUT
// pik on on` the text `pik` is at offset 9, so the column is 10. An anchor that is not on the line
// gives -1.
int columnOf(const std::string& text, int line, const std::string& anchor) {
  std::istringstream lines(text);
  std::string current;
  // The body is empty because the reading happens in the condition. The count is tested before
  // getline, so after the loop current holds the wanted line and not the one after it.
  for (int i = 1; i <= line && std::getline(lines, current); ++i) {
  }
  const size_t at = current.find(anchor);
  return at == std::string::npos ? -1 : static_cast<int>(at) + 1;
}

// velmor-check stands beside velmor-render in the build.
std::string checkProgram() {
  const std::string render = VELMOR_RENDER_PATH;
  // Keeps the folder with its slash and swaps the program name. For a path without a slash, rfind
  // gives npos, adding 1 wraps to 0, and the bare name is left.
  return render.substr(0, render.rfind('/') + 1) + "velmor-check";
}

// One formatted line per finding, so an empty string means no findings. Comparing with "" makes a
// failing test print the findings themselves.
std::string describe(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) text += formatFinding(finding) + "\n";
  return text;
}

// Each case pairs a script with everything the checker should say about it, including what follows
// from the first mistake. In KeywordWithoutName the box takes the end marker as its name, so the
// box section runs on: the functions and the surface are reported as unknown box types, the
// surface markers as skipped, and `fade`, whose declaration was replaced, as an unknown box in the
// wiring. That makes seven findings from one missing word.
const std::vector<BrokenScript>& brokenScripts() {
  // Built on the first call and then shared, so it does not depend on the order in which
  // file-scope objects are initialised. Several cases come in pairs around a limit: a dispersion
  // map of 512 x 512 is a warning because part of it goes unread, while one of 256 x 256 is an
  // error because the box draws nothing. Keep both when changing such a limit.
  static const std::vector<BrokenScript> cases = {
      {"MissingEndMarker", replaced(cleanScript(), "[/VLM_Fonction]\n", ""),
       {{5, "[VLM_Fonction]", Severity::Error, "has no end marker `[/VLM_Fonction]`"}}},
      {"MisspeltSectionHeader", replaced(cleanScript(), "[VLM_Fonction]", "[VLM_Fonctoin]"),
       {{5, "[VLM_Fonctoin]", Severity::Error, "misspelt section header `[VLM_Fonctoin]`"}}},
      {"HeaderWithoutBrackets", replaced(cleanScript(), "[VLM_Fonction]", "VLM_Fonction"),
       {{5, "VLM_Fonction", Severity::Error, "misspelt section header `VLM_Fonction`: the section is `[VLM_Fonction]`"}}},
      {"EndMarkerWithoutBrackets", replaced(cleanScript(), "[/VLM_Surface]", "/VLM_Surface"),
       {{11, "/VLM_Surface", Severity::Error, "misspelt end marker `/VLM_Surface`"}}},
      {"EndMarkerJoinedToNumbers", replaced(cleanScript(), "0 0\n[/VLM_Fonction]", "0 0[/VLM_Fonction]"),
       {{7, "[/VLM_Fonction]", Severity::Error, "`[/VLM_Fonction]` is joined to the text beside it: an end marker is a "
                                                "word of its own"}}},
      // The marker in the parameters lets the function section read on
      // into the surfaces, whose keyword is no function type.
      {"EndMarkerInParameters", replaced(cleanScript(), "0 0\n[/VLM_Fonction]", "0 0 [/VLM_Fonction]"),
       {{7, "[/VLM_Fonction]", Severity::Warning,
         "`[/VLM_Fonction]` stands in the parameter text of `level` (VLM_FnctTime) (the rest of the line), so it does "
         "not end the section"},
        {9, "VLM_Surface", Severity::Error, "Type de fonction inconnue!! : VLM_Surface"}}},
      {"SecondHeaderAfterAnEmptySection",
       "[VLM_FX_Generator]\n[VLM_Fonction]\nVLM_FnctSin on 0 0 0 1\n[/VLM_Fonction]\n[VLM_FX_Generator]\n"
       "VLM_BoxClearSurface cls\n[/VLM_FX_Generator]\n[VLM_Surface]\n[/VLM_Surface]\n[CABLAGE]\ncls OUT on on\n"
       "[/CABLAGE]\n",
       {{1, "[VLM_FX_Generator]", Severity::Warning,
         "stands here and again on line 5: the section opens here and runs to `[/VLM_FX_Generator]` on line 7"},
        {3, "VLM_FnctSin", Severity::Error, "Type de FXBOX inconnu!! : VLM_FnctSin"}}},
      {"MisspeltEndMarker", replaced(cleanScript(), "[/VLM_Surface]", "[/VLM_Surfaces]"),
       {{11, "[/VLM_Surfaces]", Severity::Error, "begins on line 9 ends with `[/VLM_Surface]`"}}},
      {"WiringEndNotAlone", replaced(cleanScript(), "[/CABLAGE]\n", "  [/CABLAGE]\n"),
       {{15, "[/CABLAGE]", Severity::Error, "must stand alone on its line"}}},
      // The misspelt name is the cause; the declaration it meant is not
      // reported again as never used.
      {"MisspeltInputSurface", replaced(cleanScript(), "copy OUT pic on on", "copy OUT pik on on"),
       {{13, "pik", Severity::Error,
         "unknown input surface or function `pik`; did you mean `pic`?: it and the rest of the line are ignored, so "
         "`copy` (VLM_BoxCopier) lacks what it needs and draws nothing"}}},
      {"MisspeltFunction", replaced(cleanScript(), "fade OUT level on on", "fade OUT levle on on"),
       {{14, "levle", Severity::Error, "did you mean `level`?"}}},
      // Numbers left out are the defaults the guide gives: a warning naming
      // them. This sine is then 0 for ever, so the switch it feeds never is on.
      {"MissingFunctionNumber", replaced(cleanScript(), "VLM_FnctSin on 0 0 0 1", "VLM_FnctSin on 0 0 1"),
       {{6, "0 0 1", Severity::Warning, "`on` (VLM_FnctSin): offset is missing, taken as 0"},
        {13, "on", Severity::Warning, "switch `on` (VLM_FnctSin) is never above 0"}}},
      {"FunctionNumbersTakenAsDefaults", replaced(cleanScript(), "level 0.5 0 0", "level 0.5"),
       {{7, "0.5", Severity::Warning, "`level` (VLM_FnctTime): start and offset are missing, taken as 0"}}},
      {"AllTimeNumbersMissing", replaced(cleanScript(), "level 0.5 0 0", "level"),
       {{7, "level", Severity::Warning, "speed, start and offset are missing, taken as 1, 0 and 0"}}},
      {"UnreadableNumberReadAsDefault", replaced(cleanScript(), "level 0.5 0 0", "level 0.5 abc 0"),
       {{7, "0.5", Severity::Warning, "`abc` is no number: start and offset are taken as 0"}}},
      {"WordsAfterACompleteLine", replaced(cleanScript(), "fade OUT level on on", "fade OUT level on on extra"),
       {{14, "extra", Severity::Warning,
         "unknown function `extra`: it and the rest of the line are ignored (`fade` (VLM_BoxFader) has every input "
         "and function it reads)"}}},
      {"SwarmWithoutCount",
       script("VLM_BoxParticules swarm\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface pic \"pic.jpg\"\n",
              "swarm OUT pic on on on on\n"),
       {{2, "swarm", Severity::Error, "`swarm` (VLM_BoxParticules): no particle count"}}},
      {"SwarmTooLargeForAFrame",
       script("VLM_BoxParticules swarm 16000\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface pic \"pic.jpg\"\n",
              "swarm OUT pic on on on on\n"),
       {{2, "16000", Severity::Warning, "16000 particles: every particle pushes every other one, 256 million pairs a "
                                        "frame, about 460 ms a frame"}}},
      {"SmallTextureOnVoxelTunnel",
       script("VLM_BoxVoxelTunnel tunnel map512.jpg\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface tex \"tex256.jpg\"\n",
              "tunnel OUT tex on on on\n"),
       {{11, "tex", Severity::Error, "`tex` is 256 x 256: it draws nothing"}}},
      {"OversizedTextureReadGarbled",
       script("VLM_BoxFDTunnel tunnel\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface tex \"pic.jpg\"\n",
              "tunnel OUT tex on on\n"),
       {{11, "tex", Severity::Warning, "reads input 0 as 256 x 256 pixels; `tex` is 512 x 256: its rows are read at "
                                       "the wrong width, so it is drawn garbled"}}},
      {"DispersionMapOfAnotherWidth",
       script("VLM_BoxDispersion spread\n", "VLM_FnctSin on 0 0 0 1\n",
              "VLM_Surface pic \"pic.jpg\"\nVLM_Surface map \"tex512.jpg\"\n", "spread OUT pic map on on\n"),
       {{12, "map", Severity::Warning, "reads its map at the output's size, 512 x 256; `map` is 512 x 512: the part "
                                       "outside 512 x 256 is never read"}}},
      {"DispersionMapTooSmall",
       script("VLM_BoxDispersion spread\n", "VLM_FnctSin on 0 0 0 1\n",
              "VLM_Surface pic \"pic.jpg\"\nVLM_Surface map \"tex256.jpg\"\n", "spread OUT pic map on on\n"),
       {{12, "map", Severity::Error, "`map` is 256 x 256: it draws nothing"}}},
      {"SpriteWaveOfAnotherSize",
       script("VLM_BoxSprite wave vague\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface pic \"tex256.jpg\"\n",
              "wave OUT pic on on on on on\n"),
       {{11, "pic", Severity::Error, "in mode `vague` warps only a 512 x 256 picture; `pic` is 256 x 256: it draws "
                                     "nothing"}}},
      {"LensPictureSmallerThanItsOutput",
       script("VLM_BouleDeforme lens\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface pic \"tex256.jpg\"\n",
              "lens OUT pic on on on on\n"),
       {{11, "pic", Severity::Warning, "reads its picture at the output's size, 512 x 256; `pic` is 256 x 256: the lens "
                                       "draws only where the two meet"}}},
      {"HeightMapOfWrongSize",
       script("VLM_BoxVoxelTunnel tunnel map256.jpg\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface tex \"tex512.jpg\"\n",
              "tunnel OUT tex on on on\n"),
       {{2, "map256", Severity::Error, "is 256 x 256; this box needs 512 x 512 (the engine stops: \"FICHIER NON TROUVE\")"}}},
      {"BmpHeightMap",
       script("VLM_BoxVoxelTunnel tunnel hills.bmp\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface tex \"tex512.jpg\"\n",
              "tunnel OUT tex on on on\n"),
       {{2, "hills", Severity::Error,
         "height maps are grayscale JPEG files (the engine ends with the JPEG library's \"hills.bmp: Not a JPEG file"}}},
      {"MissingObjectFile",
       script("VLM_BoxObjet3D thing gone.lwo 0\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface env \"tex256.jpg\"\n",
              "thing OUT env on on on on on on on on\n"),
       {{2, "gone.lwo", Severity::Error,
         "object file `gone.lwo` cannot be opened (the engine prints \"ca chie! -> impossible d'ouvrir le fichier: "
         "gone.lwo\" and ends with exit code 2)"}}},
      {"ObjectNotLwo2",
       script("VLM_BoxObjet3D thing pic.jpg 0\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface env \"tex256.jpg\"\n",
              "thing OUT env on on on on on on on on\n"),
       {{2, "pic.jpg", Severity::Error, "is no usable LWO2 object (it needs a FORM LWO2 header"}}},
      {"ObjectModeOutOfRange",
       script("VLM_BoxObjet3D thing ring.lwo 5\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface env \"tex256.jpg\"\n",
              "thing OUT env on on on on on on on on\n"),
       {{2, "ring.lwo", Severity::Warning, "`thing` (VLM_BoxObjet3D): object mode `5` is drawn as mode 2"}}},
      {"AnimatorFrameHeightZero",
       script("VLM_BoxAnimator film add 0\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface strip \"pic.jpg\"\n",
              "film OUT strip on on on on on on\n"),
       {{2, "add", Severity::Error, "`film` (VLM_BoxAnimator): a frame height of 0: no frame has a row"}}},
      {"AnimatorFramePastTheStrip",
       script("VLM_BoxAnimator film add 300\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface strip \"pic.jpg\"\n",
              "film OUT strip on on on on on on\n"),
       {{11, "strip", Severity::Error, "cuts frames of 300 rows; `strip` is 512 x 256, not one whole frame: it draws "
                                       "nothing"}}},
      {"ObjectModeNoNumber",
       script("VLM_BoxObjet3D thing ring.lwo flat\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface env \"tex256.jpg\"\n",
              "thing OUT env on on on on on on on on\n"),
       {{2, "ring.lwo", Severity::Warning, "object mode `flat` is no number: taken as 0 (wireframe)"}}},
      // `on` follows a surface only: without the surfaces its use cannot be seen.
      {"MisspeltSurfaceHeaderHidesNoUse",
       replaced(script("VLM_BoxCopier copy\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface pic \"pic.jpg\"\n",
                       "copy OUT pic on on\n"),
                "[VLM_Surface]", "[VLM_Surfaces]"),
       {{7, "[VLM_Surfaces]", Severity::Error, "misspelt section header `[VLM_Surfaces]`"}}},
      {"KeywordWithoutName", replaced(cleanScript(), "VLM_BoxFader fade mul", "VLM_BoxInverseVideo"),
       {{3, "VLM_BoxInverseVideo", Severity::Error, "the loader takes the next word, `[/VLM_FX_Generator]`, as its name"},
        {6, "VLM_FnctSin", Severity::Error, "Type de FXBOX inconnu!! : VLM_FnctSin"},
        {7, "VLM_FnctTime", Severity::Error, "Type de FXBOX inconnu!! : VLM_FnctTime"},
        {9, "[VLM_Surface]", Severity::Warning, "`[VLM_Surface]` is skipped"},
        {10, "VLM_Surface", Severity::Error, "Type de FXBOX inconnu!! : VLM_Surface"},
        {11, "[/VLM_Surface]", Severity::Warning, "`[/VLM_Surface]` is skipped"},
        {14, "fade", Severity::Error, "unknown box `fade`"}}},
      {"YBlurModeOtherThan0Or1",
       script("VLM_BoxYBlur drip 2\n", "VLM_FnctSin on 0 0 0 1\n", "", "drip OUT on on on\n"),
       {{2, "2", Severity::Warning, "mode `2` is read as mode 1"}}},
      {"UnknownBoxKeyword", replaced(cleanScript(), "VLM_BoxFader fade", "VLM_BoxFadder fade"),
       {{3, "VLM_BoxFadder", Severity::Error, "unknown box type `VLM_BoxFadder`; did you mean `VLM_BoxFader`?"}}},
      {"UnknownFunctionKeyword", replaced(cleanScript(), "VLM_FnctTime level", "VLM_FnctTimes level"),
       {{7, "VLM_FnctTimes", Severity::Error, "Type de fonction inconnue!! : VLM_FnctTimes"}}},
      {"UnknownWiringBox", replaced(cleanScript(), "fade OUT level on on", "fader OUT level on on"),
       {{14, "fader", Severity::Error, "unknown box `fader`; did you mean `fade`? (the engine stops"}}},
      {"UnknownOutput", replaced(cleanScript(), "copy OUT pic", "copy OTU pic"),
       {{13, "OTU", Severity::Error, "unknown output surface `OTU`; did you mean `OUT`?"}}},
      {"HashIsNoWiringComment", replaced(cleanScript(), "fade OUT level on on", "# fade OUT level on on"),
       {{14, "#", Severity::Error, "wiring comments start with `;`"}}},
      {"HashIsNoDeclarationComment", replaced(cleanScript(), "VLM_BoxCopier copy\n", "VLM_BoxCopier copy\n# old\n"),
       {{3, "#", Severity::Warning, "does not start a comment: a declaration section has no comments"}}},
      {"DeclarationAfterSemicolon",
       replaced(cleanScript(), "VLM_BoxCopier copy\n", "VLM_BoxCopier copy\n; VLM_BoxInverseVideo old\n"),
       {{3, ";", Severity::Warning, "`;` starts no comment in a declaration section: `VLM_BoxInverseVideo old`"},
        {3, "old", Severity::Warning, "box `old` is never used"}}},
      {"BadFaderMode", replaced(cleanScript(), "fade mul", "fade mull"),
       {{3, "mull", Severity::Error, "mode `mull` is none of `sub`, `add`, `mul`; did you mean `mul`?"}}},
      {"FewerFunctionsThanContract", replaced(cleanScript(), "fade OUT level on on", "fade OUT level on"),
       {{14, "fade", Severity::Error, "needs 3 functions (level, switch, switch); this line names 2"}}},
      {"BoxNeverWired", replaced(cleanScript(), "copy OUT pic on on\n", "copy2 OUT pic on on\n"),
       {{13, "copy2", Severity::Error, "unknown box `copy2`; did you mean `copy`?"}}},
      // Without a near name the cause is still reported first.
      {"NeverUsedAfterItsCause", replaced(cleanScript(), "fade OUT level on on", "fade OUT zzzzzzzz on on"),
       {{14, "zzzzzzzz", Severity::Error, "unknown input surface or function `zzzzzzzz`"},
        {7, "level", Severity::Warning, "function `level` is never used"}}},
      {"FunctionAndSurfaceNeverUsed",
       replaced(replaced(cleanScript(), "[/VLM_Fonction]", "VLM_FnctConstante zero\n[/VLM_Fonction]"),
                "[/VLM_Surface]", "VLM_Surface spare 8 8\n[/VLM_Surface]"),
       {{8, "zero", Severity::Warning, "function `zero` is never used"},
        {12, "spare", Severity::Warning, "surface `spare` is never used"}}},
      {"BmpWidthNotMultipleOf4", replaced(cleanScript(), "\"pic.jpg\"", "\"narrow.bmp\""),
       {{10, "\"narrow", Severity::Error, "is 6 pixels wide: a BMP's width must be a multiple of 4"}}},
      {"BmpNamedInCapitals", replaced(cleanScript(), "\"pic.jpg\"", "\"upper.BMP\""),
       {{10, "\"upper", Severity::Error, "lower-case `p` is read as BMP) (the engine ends with the JPEG library's"}}},
      {"SurfaceSizeOutOfRange", replaced(cleanScript(), "\"pic.jpg\"", "4096 16"),
       {{10, "4096", Severity::Error, "TAILLE DE LA SURFACE NON VALIDE"}}},
      {"ShortPalette",
       script("VLM_BoxVoxelEffect fog short.pal\n", "VLM_FnctSin on 0 0 0 1\n", "", "fog OUT on on\n"),
       {{2, "short.pal", Severity::Error, "holds 100 bytes; a palette needs 768"}}},
      {"BadTrackerTable",
       script("VLM_BoxClearSurface clear\n", "VLM_FnctTracker beat 0 1 0 F0F0\n", "", "clear OUT beat beat\n"),
       {{5, "F0F0", Severity::Error, "`beat` (VLM_FnctTracker): the row table has 4 hexadecimal digits; it needs 64 "
                                     "(the engine shows \"VLM_FnctTracker non valide!!\""}}},
      {"TrackerTableBadDigit",
       script("VLM_BoxClearSurface clear\n", "VLM_FnctTracker beat 0 1 0 " + std::string(20, '0') + "G" +
                                                  std::string(43, '0') + "\n",
              "", "clear OUT beat beat\n"),
       {{5, "G", Severity::Error, "the row table's character 21, `G`, is no hexadecimal digit"}}},
      {"SurfaceNobodyDrawsInto", replaced(cleanScript(), "\"pic.jpg\"", "512 256"),
       {{13, "pic", Severity::Warning,
         "surface `pic` is declared by its size and no wiring line draws into it, so it stays black; `copy` "
         "(VLM_BoxCopier) reads it here"}}},
      {"TruncatedJpeg", replaced(cleanScript(), "\"pic.jpg\"", "\"cut.jpg\""),
       {{10, "\"cut", Severity::Warning,
         "`pic` (VLM_Surface): the JPEG library warns \"cut.jpg: Premature end of JPEG file\" and decodes on"}}},
      {"SmallOutputForBlur",
       script("VLM_BoxXBlur blur\n", "VLM_FnctSin on 0 0 0 1\n", "VLM_Surface small 256 256\n",
              "blur small on on on\n"),
       {{11, "small", Severity::Error, "draws only on exactly 512 x 256 surfaces; `small` is 256 x 256"}}},
  };
  return cases;
}

// Switches that are never above 0 at any demo time or music position: the
// box they switch never draws.
const std::vector<BrokenScript>& neverOnSwitches() {
  // The lambda runs once, when the static is first initialised, and builds the cases from the
  // short list below.
  static const std::vector<BrokenScript> cases = [] {
    // Each declaration takes the place of the sine and keeps its name `on`, so the wiring still
    // finds the switch and only its values change. The list covers constants, values that are not
    // finite, a start far out of reach, and ranges that never come.
    const std::pair<const char*, const char*> switches[] = {
        {"Constant", "VLM_FnctConstante on"},
        {"ConstantSineBelowZero", "VLM_FnctSin on 0 0 0 -1"},
        {"NotANumber", "VLM_FnctSin on 1 0 1 nan"},
        {"InfiniteStart", "VLM_FnctTime on 1 inf 0"},
        {"AbsurdStart", "VLM_FnctTime on 1 1e30 0"},
        {"StrobeOnLengthZero", "VLM_FnctStrobo on 4 0 0"},
        {"SpeedZero", "VLM_FnctTime on 0 0 0"},
        {"EmptyPatternRange", "VLM_FnctIntervale on 300 400"},
    };
    std::vector<BrokenScript> table;
    for (const auto& [name, declaration] : switches) {
      table.push_back({name, replaced(cleanScript(), "VLM_FnctSin on 0 0 0 1", declaration),
                       {{13, "on", Severity::Warning, "is never above 0 (tried over 18 minutes of demo time and every "
                                                      "music position): `copy` (VLM_BoxCopier) never draws"}}});
    }
    return table;
  }();
  return cases;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BrokenScript& broken, std::ostream* out) { *out << broken.name; }

class BrokenScriptTest : public ::testing::TestWithParam<BrokenScript> {};

// Writes the case's script beside the shared files, checks it, and compares the findings one by
// one with the table.
TEST_P(BrokenScriptTest, FlagsTheMistakeWhereItStands) {
  const BrokenScript& broken = GetParam();
  TempDir dir;
  writeFiles(dir);
  dir.write("demo.vlm", broken.script);
  const std::vector<Finding> findings = checkScriptFile(dir.file("demo.vlm"));
  // An ASSERT and not an EXPECT: the loop below indexes both lists with the same i, so their
  // lengths have to agree before it starts.
  ASSERT_EQ(findings.size(), broken.findings.size()) << describe(findings);
  for (size_t i = 0; i < findings.size(); ++i) {
    const Expected& expected = broken.findings[i];
    // Adds the whole report to a failure inside this round, as one wrong position is hard to judge
    // alone.
    SCOPED_TRACE(describe(findings));
    EXPECT_EQ(findings[i].file, dir.file("demo.vlm"));
    EXPECT_EQ(findings[i].line, expected.line);
    // The column is worked out from the script text and not written in the table, so changing a
    // name in a script needs no recounting.
    EXPECT_EQ(findings[i].column, columnOf(broken.script, expected.line, expected.anchor));
    EXPECT_EQ(findings[i].severity, expected.severity);
    EXPECT_NE(findings[i].text.find(expected.fragment), std::string::npos) << findings[i].text;
  }
}

// The last argument names each test after its case, so one case can be picked with a filter. The
// two tables are separate instantiations of the same test, and their prefixes keep equal case
// names apart.
INSTANTIATE_TEST_SUITE_P(Table, BrokenScriptTest, ::testing::ValuesIn(brokenScripts()),
                         [](const ::testing::TestParamInfo<BrokenScript>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(NeverOnSwitch, BrokenScriptTest, ::testing::ValuesIn(neverOnSwitches()),
                         [](const ::testing::TestParamInfo<BrokenScript>& info) { return info.param.name; });

// The control for the table: since the unchanged script gives no finding, what a changed one
// reports comes from the change.
TEST(DemoCheckTest, CleanScriptHasNoFinding) {
  TempDir dir;
  writeFiles(dir);
  dir.write("demo.vlm", cleanScript());
  EXPECT_EQ(describe(checkScriptFile(dir.file("demo.vlm"))), "");
}

// Reads the demo folder in the source tree, so a change to the showcase can fail this test without
// any change to the checker.
TEST(DemoCheckTest, ShowcaseChecksClean) {
  EXPECT_EQ(describe(checkDemoFolder(std::string(VELMOR_SOURCE_DIR) + "/demo")), "");
}

TEST(DemoCheckTest, CheckingLeavesTheSharedStateAndTheFolderAsTheyWere) {
  TempDir dir;
  writeFiles(dir);
  dir.write("demo.vlm", script("VLM_BoxParticules swarm 10\n", "VLM_FnctSin on 0 0 0 1\n",
                               "VLM_Surface pic \"pic.jpg\"\n", "swarm OUT pic on on on on\n"));
  // Starts from a known state, so that what an earlier test in the same process left behind cannot
  // decide the result.
  resetSharedState();
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // The findings are dropped on purpose; only what the call leaves behind is tested.
  checkScriptFile(dir.file("demo.vlm"));
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  // The working directory belongs to the whole process. A check that changed it would break
  // relative paths in whatever runs next.
  EXPECT_STREQ(before, after);
  EXPECT_EQ(sharedState().randomState, 1u);
  // The flag must be down again after the return, or later engine code in this process would still
  // take itself to be under a check.
  EXPECT_FALSE(checking());
}

// A type of its own, so the catch below takes only what this test's handler threw.
struct HarnessExit {
  int exitCode;
};

// A harness's exit handler (the fuzz targets') survives a check: the checker
// puts its own in place while it reads and hands the harness's back.
TEST(DemoCheckTest, CheckingHandsTheHarnessExitHandlerBack) {
  // Throwing carries control out of exitProcess and back into the test, with the exit code to
  // compare.
  setExitHandler([](const EngineStop& stop) { throw HarnessExit{stop.exitCode}; });
  TempDir dir;
  writeFiles(dir);
  // An unknown box type is an error that stops the engine, so the check goes through the checker's
  // own handler before it puts this one back.
  dir.write("demo.vlm", script("VLM_BoxGone box\n", "", "", ""));
  EXPECT_TRUE(hasErrors(checkScriptFile(dir.file("demo.vlm"))));
  try {
    // Called after the check, so this reaches whichever handler is now installed; the code 3 must
    // come through unchanged.
    exitProcess(3);
  } catch (const HarnessExit& exit) {
    EXPECT_EQ(exit.exitCode, 3);
  }
  // Removes the throwing handler so that it does not stay in place for the tests that follow.
  setExitHandler(nullptr);
}

TEST(DemoCheckTest, EngineIniProblemsNameTheirLine) {
  TempDir dir;
  writeFiles(dir);
  dir.write("demo.vlm", cleanScript());
  dir.write("Engine.ini",
            "[OPTIONS]\nStartImage=tex256.jpg\n[VLM_SCRIPT]\nFileName=demo.vlm\n[VLM_ZIK]\nType=0\nFileName=gone.mod\n");
  const std::vector<Finding> findings = checkDemoFolder(dir.path());
  ASSERT_EQ(findings.size(), 2u) << describe(findings);
  // dir.file puts the folder in front of the expected text just as the finding carries it in front
  // of its file name. The finding is cut to that length, so only its beginning is compared and the
  // rest of the message stays free.
  EXPECT_EQ(formatFinding(findings[0]).substr(0, dir.file("Engine.ini:2:1: warning: start image").size()),
            dir.file("Engine.ini:2:1: warning: start image"));
  EXPECT_EQ(formatFinding(findings[1]).substr(0, dir.file("Engine.ini:7:1: error: music file").size()),
            dir.file("Engine.ini:7:1: error: music file"));
}

TEST(DemoCheckTest, EngineIniNamesTheEngineDoesNotRead) {
  TempDir dir;
  writeFiles(dir);
  dir.write("demo.vlm", cleanScript());
  // Key names are matched with their case, so `Startimage` is unknown and `StartImage` counts as
  // missing as well. The key under the unknown section `[VLM_ZIC]` gets no finding of its own.
  dir.write("Engine.ini",
            "[OPTIONS]\nStartimage=pic.jpg\n[VLM_SCRIPT]\nFilename=demo.vlm\n[VLM_ZIK]\nType=0\nFileName=pic.jpg\n"
            "bpm=125\n[VLM_ZIC]\nTempo=3\n");
  const std::vector<Finding> findings = checkDemoFolder(dir.path());
  // Warnings about unread names come first in line order, then the errors for what is missing.
  // Those two have no line to point at, so they show the file name alone.
  const std::vector<std::string> expected = {
      "Engine.ini:2:1: warning: the engine reads no key `Startimage` in `[OPTIONS]`; did you mean `StartImage`?",
      "Engine.ini:4:1: warning: the engine reads no key `Filename` in `[VLM_SCRIPT]`; did you mean `FileName`?",
      "Engine.ini:8:1: warning: the engine reads no key `bpm` in `[VLM_ZIK]`; did you mean `BPM`?",
      "Engine.ini:9:1: warning: the engine reads no section `[VLM_ZIC]`; did you mean `[VLM_ZIK]`?",
      "Engine.ini: error: no `StartImage` in `[OPTIONS]` (the engine stops: \"Impossible de charger le fichier \")",
      "Engine.ini: error: no script `FileName` in `[VLM_SCRIPT]`"};
  ASSERT_EQ(findings.size(), expected.size()) << describe(findings);
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string shown = formatFinding(findings[i]);
    // Compares beginnings only, so an entry can stop before the end of a long message.
    EXPECT_EQ(shown.substr(0, dir.file(expected[i]).size()), dir.file(expected[i])) << describe(findings);
  }
}

TEST(DemoCheckTest, FormatIsTheOneCompilersUse) {
  EXPECT_EQ(formatFinding({"demo.vlm", 3, 7, Severity::Error, "unknown box `x`"}),
            "demo.vlm:3:7: error: unknown box `x`");
  EXPECT_EQ(formatFinding({"demo.vlm", 1, 1, Severity::Warning, "w"}), "demo.vlm:1:1: warning: w");
  // A line of 0 means the finding belongs to the whole file; line and column are then both left
  // out.
  EXPECT_EQ(formatFinding({"Engine.ini", 0, 0, Severity::Error, "e"}), "Engine.ini: error: e");
}

// The guide's example scripts and Engine.ini files (indented blocks holding
// a whole one), each script checked alone and with each Engine.ini, in a
// folder with the showcase's files.
TEST(DemoCheckTest, GuideExamplesCheckClean) {
  std::ifstream guide(std::string(VELMOR_SOURCE_DIR) + "/docs/authoring.md");
  std::vector<std::string> scripts, settings;
  std::string line, block;
  while (std::getline(guide, line)) {
    // rfind with a start position of 0 can match only at the beginning, so this tests for the
    // four-space indent. The indent is taken off and the rest added to the current block.
    if (line.rfind("    ", 0) == 0) {
      block += line.substr(4) + "\n";
      continue;
    }
    // Decides what ends a block. A blank line inside a block is kept as part of it, since scripts
    // may have blank lines between sections; an unindented line of text closes it. A block is
    // therefore sorted only when such a line follows it.
    if (!line.empty() || block.empty()) {
      // Needs both the first and the last section, so the guide's shorter excerpts, which would
      // not check clean alone, are passed over.
      if (block.find("[CABLAGE]") != std::string::npos && block.find("[VLM_FX_Generator]") != std::string::npos) {
        scripts.push_back(block);
      }
      // Settings must begin with `[OPTIONS]`; fragments showing only another section are not
      // collected.
      if (block.rfind("[OPTIONS]", 0) == 0) settings.push_back(block);
      if (!line.empty()) block.clear();
    } else {
      block += "\n";
    }
  }
  // If the guide's layout changed and nothing was collected, the loops below would pass without
  // checking anything. These two lines turn that into a failure.
  ASSERT_FALSE(scripts.empty());
  ASSERT_FALSE(settings.empty());
  for (const std::string& script : scripts) {
    // A fresh folder for each script, so no Engine.ini from the script before is lying there.
    TempDir dir;
    // The showcase files the examples may name. A guide example that uses another file needs it
    // added here, or the check reports it as missing.
    for (const char* name : {"backdrop.jpg", "rock.jpg", "hills.jpg", "spark.bmp", "logo.bmp", "fire.pal",
                             "torus.lwo", "ridges.jpg", "bricks.jpg", "chrome.jpg", "postcard.jpg", "start.jpg",
                             "showcase.mod"}) {
      dir.write(name, readBytes(std::string(VELMOR_SOURCE_DIR) + "/demo/" + name));
    }
    // Always the same name, which the guide's Engine.ini files have to use for their script;
    // otherwise the folder check would report it missing.
    dir.write("demo.vlm", script);
    EXPECT_EQ(describe(checkScriptFile(dir.file("demo.vlm"))), "") << script;
    // Each pass overwrites Engine.ini, so every script is tried with every settings block in the
    // same folder.
    for (const std::string& ini : settings) {
      dir.write("Engine.ini", ini);
      EXPECT_EQ(describe(checkDemoFolder(dir.path())), "") << ini << script;
    }
  }
}

TEST(VelmorCheckProgramTest, ExitCodesAndHelp) {
  TempDir dir;
  writeFiles(dir);
  dir.write("clean.vlm", cleanScript());
  dir.write("broken.vlm", replaced(cleanScript(), "copy OUT pic", "copy OUT pik"));
  // The program runs with the temporary folder as its working directory, so the script and the
  // files it names can be given by bare name.
  const RunResult clean = runProgram(checkProgram(), {"--script", "clean.vlm"}, dir.path());
  EXPECT_EQ(clean.exitCode, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
  const RunResult broken = runProgram(checkProgram(), {"--script", "broken.vlm"}, dir.path());
  // Exit code 1 stands for errors in the demo, 0 for none and 2 for a wrong command line, so a
  // build script can tell them apart.
  EXPECT_EQ(broken.exitCode, 1);
  // Column 10 is where `pik` starts in `copy OUT pik on on`. The path is shown as it was given on
  // the command line.
  EXPECT_NE(broken.err.find("broken.vlm:13:10: error: unknown input surface or function `pik`"), std::string::npos)
      << broken.err;
  const RunResult showcase = runProgram(checkProgram(), {std::string(VELMOR_SOURCE_DIR) + "/demo"}, dir.path());
  EXPECT_EQ(showcase.exitCode, 0) << showcase.err;
  const RunResult help = runProgram(checkProgram(), {"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--script"), std::string::npos);
  // Three ways to get the command line wrong: an unknown option, two folders, and a script
  // together with a folder. Each must also print something on the error stream.
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"a", "b"}, {"--script", "clean.vlm", "."}}) {
    const RunResult usage = runProgram(checkProgram(), wrong, dir.path());
    EXPECT_EQ(usage.exitCode, 2) << wrong[0];
    EXPECT_NE(usage.err, "") << wrong[0];
  }
  // Music that opens but does not play, read as a module and as a stream.
  dir.write("song.mod", std::vector<uint8_t>(64, 0x55));
  dir.write("Engine.ini", "[OPTIONS]\nStartImage=pic.jpg\n[VLM_SCRIPT]\nFileName=clean.vlm\n[VLM_ZIK]\nFileName=song.mod\n");
  const RunResult module = runProgram(checkProgram(), {"."}, dir.path());
  EXPECT_EQ(module.exitCode, 1);
  EXPECT_NE(module.err.find("Engine.ini:6:1: error: music file `song.mod` is no module libopenmpt can play"),
            std::string::npos)
      << module.err;
  dir.write("Engine.ini",
            "[OPTIONS]\nStartImage=pic.jpg\n[VLM_SCRIPT]\nFileName=clean.vlm\n[VLM_ZIK]\nType=1\nFileName=song.mod\n");
  const RunResult stream = runProgram(checkProgram(), {"."}, dir.path());
  EXPECT_EQ(stream.exitCode, 1);
  EXPECT_NE(stream.err.find("Engine.ini:7:1: error: music file `song.mod` is no sound file libsndfile can read"),
            std::string::npos)
      << stream.err;
  // The lambda writes the script and runs the program in one step, so the result can be const.
  const RunResult warningsOnly = [&] {
    // Words after a line that has all its box reads: ignored, a warning.
    dir.write("warn.vlm", replaced(cleanScript(), "fade OUT level on on", "fade OUT level on on extra"));
    return runProgram(checkProgram(), {"--script", "warn.vlm"}, dir.path());
  }();
  // Warnings are printed but do not fail the run; only errors change the exit code.
  EXPECT_EQ(warningsOnly.exitCode, 0);
  EXPECT_NE(warningsOnly.err.find(": warning: "), std::string::npos);
}

}  // namespace

TEST(DemoCheckTest, AMissingScriptIsFoundAtItsEngineIniLine) {
  TempDir dir;
  // Here only the script is missing. The music file is empty but present, and no finding is
  // expected for it, so checkDemoFolder is held only to its being there; whether music plays is
  // tested through the program above.
  dir.write("Engine.ini", "[OPTIONS]\nStartImage=pic.jpg\n[VLM_SCRIPT]\nFileName=gone.vlm\n[VLM_ZIK]\nType=1\n"
                          "FileName=none.flac\nBPM=120\n");
  writeFiles(dir);
  dir.write("none.flac", "");
  const std::vector<Finding> findings = checkDemoFolder(dir.path());
  ASSERT_EQ(findings.size(), 1u) << describe(findings);
  // Compares the whole message, including the accented letter in the engine's own text, so the
  // encoding of this source file matters.
  EXPECT_EQ(formatFinding(findings[0]),
            dir.file("Engine.ini:4:1: error: script `gone.vlm` cannot be opened (the engine stops: \"Script non "
                     "trouvé!!\")"));
}

TEST(DemoCheckTest, ATruncatedStartImageIsFoundAtItsEngineIniLine) {
  TempDir dir;
  writeFiles(dir);
  dir.write("demo.vlm", cleanScript());
  dir.write("none.flac", "");
  dir.write("Engine.ini", "[OPTIONS]\nStartImage=cut.jpg\n[VLM_SCRIPT]\nFileName=demo.vlm\n[VLM_ZIK]\nType=1\n"
                          "FileName=none.flac\nBPM=120\n");
  const std::vector<Finding> findings = checkDemoFolder(dir.path());
  ASSERT_EQ(findings.size(), 1u) << describe(findings);
  // Only the beginning is compared; what follows is the JPEG library's own wording.
  EXPECT_EQ(formatFinding(findings[0]).substr(0, dir.file("Engine.ini:2:1: warning: the JPEG library warns").size()),
            dir.file("Engine.ini:2:1: warning: the JPEG library warns"));
}

TEST(DemoCheckTest, ControlCharactersAreShownEscapedNeverCut) {
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // All 30 bytes must reach the output, with the bytes 0 and 1 shown as `\x00` and `\x01` and the
  // words after them intact.
  const Finding finding{"demo.vlm", 3, 1, Severity::Error, std::string("unknown box `fa\0de\x01` (the end)", 30)};
  EXPECT_EQ(formatFinding(finding), "demo.vlm:3:1: error: unknown box `fa\\x00de\\x01` (the end)");
}
