// JPEG reading through libjpeg with its standard error handler: data the
// library cannot decode makes it print its message on standard error and
// end the process with exit code 1.

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "raster/VLM_Surface.h"
#include "raster/pixel.h"

int32_t VLM_Surface::loadJpeg(const std::string& fileName) {
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  decoder.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decoder);
  FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    jpeg_destroy_decompress(&decoder);
    return 1;
  }
  jpeg_stdio_src(&decoder, file);
  jpeg_read_header(&decoder, TRUE);
  // Grayscale pictures come out as grey triples like colour ones.
  decoder.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder);

  const int32_t w = static_cast<int32_t>(decoder.output_width);
  const int32_t h = static_cast<int32_t>(decoder.output_height);
  if (static_cast<int64_t>(w) * h > kMaxLoadedPixels) {
    jpeg_destroy_decompress(&decoder);
    std::fclose(file);
    return 1;
  }
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> triples(rowBytes * static_cast<size_t>(h));
  std::vector<JSAMPROW> rows(static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) rows[y] = &triples[static_cast<size_t>(y) * rowBytes];
  while (decoder.output_scanline < decoder.output_height) {
    jpeg_read_scanlines(&decoder, &rows[decoder.output_scanline], decoder.output_height - decoder.output_scanline);
  }
  jpeg_finish_decompress(&decoder);
  jpeg_destroy_decompress(&decoder);
  std::fclose(file);

  allocate(w, h);
  for (int64_t i = 0; i < pixelCount(); ++i) {
    pixels[i] = makePixel(triples[i * 3], triples[i * 3 + 1], triples[i * 3 + 2]);
  }
  return 0;
}
