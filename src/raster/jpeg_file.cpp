// JPEG reading through libjpeg with its standard error handler: data the
// library cannot decode makes it print its message on standard error and
// end the process with exit code 1 (a checker gets the message instead).

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/messages.h"
#include "raster/VLM_Surface.h"
#include "raster/jpeg_errors.h"
#include "raster/pixel.h"

namespace {

struct DecodedJpeg {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> triples;
};

// False when the picture is too large to load.
bool decode(jpeg_decompress_struct& decoder, FILE* file, DecodedJpeg& picture) {
  jpeg_stdio_src(&decoder, file);
  jpeg_read_header(&decoder, TRUE);
  // Grayscale pictures come out as grey triples like colour ones.
  decoder.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder);

  const int32_t w = static_cast<int32_t>(decoder.output_width);
  const int32_t h = static_cast<int32_t>(decoder.output_height);
  if (static_cast<int64_t>(w) * h > kMaxLoadedPixels) return false;
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  picture.triples.resize(rowBytes * static_cast<size_t>(h));
  std::vector<JSAMPROW> rows(static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) rows[y] = &picture.triples[static_cast<size_t>(y) * rowBytes];
  while (decoder.output_scanline < decoder.output_height) {
    jpeg_read_scanlines(&decoder, &rows[decoder.output_scanline], decoder.output_height - decoder.output_scanline);
  }
  jpeg_finish_decompress(&decoder);
  picture.width = w;
  picture.height = h;
  return true;
}

}  // namespace

int32_t VLM_Surface::loadJpeg(const std::string& fileName) {
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  useEngineJpegErrors(decoder, errors);
  jpeg_create_decompress(&decoder);
  FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    jpeg_destroy_decompress(&decoder);
    explainFailure("`" + fileName + "` cannot be opened");
    return 1;
  }
  DecodedJpeg picture;
  bool decoded = false;
  try {
    decoded = decode(decoder, file, picture);
  } catch (const EngineStop&) {
    jpeg_destroy_decompress(&decoder);
    std::fclose(file);
    explainFailure("`" + fileName + "` cannot be decoded as JPEG" +
                   (fileName.empty() || fileName.back() != 'p'
                        ? std::string(" (only a name whose last letter is a lower-case `p` is read as BMP)")
                        : std::string()));
    throw;
  }
  jpeg_destroy_decompress(&decoder);
  std::fclose(file);
  if (!decoded) {
    explainFailure("`" + fileName + "` is too large");
    return 1;
  }

  allocate(picture.width, picture.height);
  for (int64_t i = 0; i < pixelCount(); ++i) {
    pixels[i] = makePixel(picture.triples[i * 3], picture.triples[i * 3 + 1], picture.triples[i * 3 + 2]);
  }
  return 0;
}
