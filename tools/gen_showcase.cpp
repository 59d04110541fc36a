// Writes every file of the showcase demo into a folder: pictures, height
// maps, sprites, film strip, palette, objects and the music module.
// Everything is computed here; every run writes the same bytes.
//
//   velmor-gen-showcase OUTPUT_FOLDER

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/lwo_writer.h"
#include "content/showcase_art.h"
#include "content/showcase_music.h"
#include "raster/VLM_Surface.h"
#include "raster/bmp_file.h"
#include "raster/jpeg_writer.h"

namespace {

// Binary mode matters on Windows, where text mode would expand each byte of value 10 into two. The
// result is false both when the file can't be opened and when the write fails.
bool writeBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::ofstream stream(fileName, std::ios::binary);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(stream);
}

// One row of the picture table: the file name, the function that fills a surface, and the format
// that selects the writer in main. A new format also needs its own case in the switch there, which
// has no default; without one the picture would be skipped and no error reported.
struct Picture {
  const char* fileName;
  std::function<void(VLM_Surface&)> make;
  enum Format { Jpeg, GreyJpeg, Bmp } format;
};

}  // namespace

int main(int argc, char** argv) {
  std::string outputFolder;
  CLI::App app{"Writes every file of the showcase demo into a folder (the same bytes on every run)."};
  app.add_option("OUTPUT_FOLDER", outputFolder, "an existing folder")->required();
  // On bad arguments or a help request this macro returns from main, so nothing is written.
  CLI11_PARSE(app, argc, argv);
  const std::string folder = outputFolder + "/";
  // The two glow sprites use lambdas because their maker also takes a size and a colour. Sprites
  // and the displacement map go to BMP because JPEG is lossy and would disturb exact values, such
  // as the black that means transparent.
  const Picture pictures[] = {
      {"start.jpg", makeStartImage, Picture::Jpeg},
      {"backdrop.jpg", makeBackdrop, Picture::Jpeg},
      {"bricks.jpg", makeTunnelTexture, Picture::Jpeg},
      {"chrome.jpg", makeEnvironmentMap, Picture::Jpeg},
      {"rock.jpg", makeVoxelTexture, Picture::Jpeg},
      {"hills.jpg", makeHeightMap512, Picture::GreyJpeg},
      {"ridges.jpg", makeHeightMap256, Picture::GreyJpeg},
      {"amber.jpg", makeTwistTexture, Picture::Jpeg},
      {"postcard.jpg", makePostcard, Picture::Jpeg},
      {"melt.bmp", makeDisplacementMap, Picture::Bmp},
      {"glow.bmp", [](VLM_Surface& s) { makeGlowSprite(s, 64, 0xFFC060u); }, Picture::Bmp},
      {"spark.bmp", [](VLM_Surface& s) { makeGlowSprite(s, 16, 0x60C0FFu); }, Picture::Bmp},
      {"logo.bmp", makeLogoSprite, Picture::Bmp},
      {"ring.bmp", makeFilmStrip, Picture::Bmp},
  };
  bool ok = true;
  for (const Picture& picture : pictures) {
    // A fresh surface per picture keeps pixels and dimensions from carrying over to the next.
    VLM_Surface surface;
    picture.make(surface);
    const std::string path = folder + picture.fileName;
    switch (picture.format) {
      // Once ok is false, the && skips the remaining writes, though the pictures are still
      // computed.
      case Picture::Jpeg: ok = ok && writeSurfaceJpeg(path, surface, 92, false) == 0; break;
      case Picture::GreyJpeg: ok = ok && writeSurfaceJpeg(path, surface, 95, true) == 0; break;
      case Picture::Bmp: ok = ok && writeSurfaceBmp(path, surface) == 0; break;
    }
  }
  // Raw palette bytes with no header, three for each of 256 colours.
  ok = ok && writeBytes(folder + "fire.pal", makeFirePalette());
  // Objects are small: the wireframe's glow falls off with the square of the
  // camera depth, so they are seen from about one unit away.
  ok = ok && writeBytes(folder + "torus.lwo", encodeLwo2(makeTorus(0.25f, 0.1f, 32, 16)));
  ok = ok && writeBytes(folder + "knot.lwo", encodeLwo2(makeTorusKnot(2, 3, 0.3f, 0.055f, 120, 10)));
  ok = ok && writeBytes(folder + "sphere.lwo", encodeLwo2(makeSphere(0.25f, 16, 24)));
  ok = ok && writeBytes(folder + "showcase.mod", makeShowcaseModule());
  if (!ok) {
    std::fprintf(stderr, "velmor-gen-showcase: cannot write into %s\n", outputFolder.c_str());
    return 1;
  }
  return 0;
}
