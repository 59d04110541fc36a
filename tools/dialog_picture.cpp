// velmor-dialog-picture: the start-up dialog as the engine first shows it,
// with its default choice marked, as a PNG for the documentation.

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/start_dialog_layout.h"
#include "raster/VLM_Surface.h"
#include "raster/png_file.h"

int main(int argc, char** argv) {
  std::string out = "dialog.png";
  CLI::App app{"Writes the start-up dialog, as it opens, to a PNG file."};
  app.add_option("OUT", out, "the PNG file to write (default: dialog.png)");
  CLI11_PARSE(app, argc, argv);

  VLM_Surface picture;
  picture.create(std::to_string(kDialogWidth) + " " + std::to_string(kDialogHeight));
  drawDialogArtwork(picture.pixels);
  drawMarks(picture.pixels, StartDialogState{}.selectedMode);
  if (writeSurfacePng(out, picture) != 0) {
    std::fprintf(stderr, "velmor-dialog-picture: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
