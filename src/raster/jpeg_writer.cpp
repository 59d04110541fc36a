/*
 * Compresses a surface to a JPEG file through libjpeg, passing it one row at a time from a small
 * buffer. The library's order of calls matters: destination and image description first, then
 * defaults and quality, then the rows, then finish.
 */
#include "raster/jpeg_writer.h"

#include <jpeglib.h>

#include <cstdio>
#include <vector>

#include "raster/VLM_Surface.h"
#include "raster/pixel.h"

int32_t writeSurfaceJpeg(const std::string& fileName, const VLM_Surface& surface, int quality, bool grayscale) {
  if (surface.pixels == nullptr) return 1;
  FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) return 1;
  jpeg_compress_struct encoder{};
  jpeg_error_mgr errors{};
  encoder.err = jpeg_std_error(&errors);
  jpeg_create_compress(&encoder);
  jpeg_stdio_dest(&encoder, file);
  encoder.image_width = static_cast<JDIMENSION>(surface.width);
  encoder.image_height = static_cast<JDIMENSION>(surface.height);
  encoder.input_components = grayscale ? 1 : 3;
  encoder.in_color_space = grayscale ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space to be set already, since the defaults are chosen from it.
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, quality, TRUE);
  jpeg_start_compress(&encoder, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(surface.width) * 3);
  // The library advances next_scanline as it accepts rows, which is what ends this loop.
  while (encoder.next_scanline < encoder.image_height) {
    const int32_t y = static_cast<int32_t>(encoder.next_scanline);
    for (int32_t x = 0; x < surface.width; ++x) {
      const uint32_t p = surface.at(x, y);
      if (grayscale) {
        row[x] = static_cast<uint8_t>(blueOf(p));
      } else {
        row[x * 3] = static_cast<uint8_t>(redOf(p));
        row[x * 3 + 1] = static_cast<uint8_t>(greenOf(p));
        row[x * 3 + 2] = static_cast<uint8_t>(blueOf(p));
      }
    }
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&encoder, &rowPointer, 1);
  }
  // Writes out the remaining compressed data, so it must precede fclose.
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  return std::fclose(file) == 0 ? 0 : 1;
}
