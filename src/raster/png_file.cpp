/*
 * Unpacks the surface's pixels into a temporary array of red, green and blue bytes and has libpng
 * write that to the named file. It returns 1 if the surface has no pixels or libpng reports
 * failure.
 */
#include "raster/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "raster/VLM_Surface.h"
#include "raster/pixel.h"

int32_t writeSurfacePng(const std::string& fileName, const VLM_Surface& surface) {
  if (surface.pixels == nullptr) return 1;
  std::vector<uint8_t> rgb(static_cast<size_t>(surface.pixelCount()) * 3);
  for (int64_t i = 0; i < surface.pixelCount(); ++i) {
    const uint32_t p = surface.pixels[i];
    rgb[i * 3] = static_cast<uint8_t>(redOf(p));
    rgb[i * 3 + 1] = static_cast<uint8_t>(greenOf(p));
    rgb[i * 3 + 2] = static_cast<uint8_t>(blueOf(p));
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width);
  image.height = static_cast<png_uint_32>(surface.height);
  image.format = PNG_FORMAT_RGB;
  // The second 0 is the row stride, which tells libpng that rows follow each other without
  // padding, as rgb was filled.
  const int ok = png_image_write_to_file(&image, fileName.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0 ? 0 : 1;
}
