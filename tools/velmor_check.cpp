// velmor-check: every problem of a demo, one line each, in the form
// compilers use (FILE:LINE:COLUMN: error: TEXT). Exit code 1 when there is
// an error, 2 for a wrong command line, else 0.

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "check/demo_check.h"
#ifdef VELMOR_CHECK_MUSIC
#include "platform/sdl/SdlMusicPlayer.h"
#endif

int main(int argc, char** argv) {
  std::string folder = ".";
  std::string script;
  CLI::App app{
      "Checks a demo without playing it: Engine.ini, its music, the script it names and every file the script "
      "names, read through the engine's own loader. Prints one line per finding on standard error, "
      "FILE:LINE:COLUMN: error: TEXT (or warning:), and exits with 1 when there is an error, else 0."};
  app.footer("Exit codes: 0 no error (warnings only or none), 1 errors, 2 a wrong command line.");
  CLI::Option* folderOption =
      app.add_option("DEMO_FOLDER", folder, "folder holding Engine.ini (default: the current folder)");
  app.add_option("--script", script, "check this script alone; the files it names are read beside it")
      ->excludes(folderOption);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
  }

#ifdef VELMOR_CHECK_MUSIC
  const MusicProbe probeMusic = musicFileProblem;
#else
  const MusicProbe probeMusic;
#endif
  const std::vector<Finding> findings = script.empty() ? checkDemoFolder(folder, probeMusic) : checkScriptFile(script);
  for (const Finding& finding : findings) std::fprintf(stderr, "%s\n", formatFinding(finding).c_str());
  std::fflush(stderr);
  return hasErrors(findings) ? 1 : 0;
}
