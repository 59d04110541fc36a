#include "boxes/procedural/height_map.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/messages.h"
#include "raster/jpeg_errors.h"
#include "script/TextReader.h"

namespace {

// 0 when the map was read, 1 when it has another size or is in colour.
int32_t decodeHeights(jpeg_decompress_struct& decoder, FILE* file, const std::string& fileName, uint8_t* destination,
                      int32_t expectedWidth, int32_t expectedHeight) {
  jpeg_stdio_src(&decoder, file);
  jpeg_read_header(&decoder, TRUE);
  jpeg_start_decompress(&decoder);

  // The box tables are sized for one byte per pixel of one fixed size: a
  // colour picture or another size is refused instead of overrunning them.
  if (decoder.output_components != 1 || decoder.output_width != static_cast<JDIMENSION>(expectedWidth) ||
      decoder.output_height != static_cast<JDIMENSION>(expectedHeight)) {
    if (checking()) {
      explainFailure(decoder.output_components != 1
                         ? "height map `" + fileName + "` is a colour picture; height maps are grayscale"
                         : formatMessage("height map `%s` is %u x %u; this box needs %d x %d", fileName.c_str(),
                                         decoder.output_width, decoder.output_height, expectedWidth,
                                         expectedHeight));
    }
    return 1;
  }
  std::vector<JSAMPROW> rows(static_cast<size_t>(expectedHeight));
  for (int32_t y = 0; y < expectedHeight; ++y) {
    rows[static_cast<size_t>(y)] = destination + static_cast<size_t>(y) * static_cast<size_t>(expectedWidth);
  }
  while (decoder.output_scanline < decoder.output_height) {
    jpeg_read_scanlines(&decoder, &rows[decoder.output_scanline], decoder.output_height - decoder.output_scanline);
  }
  jpeg_finish_decompress(&decoder);
  return 0;
}

}  // namespace

int32_t loadHeightMap(const std::string& fileName, uint8_t* destination, int32_t expectedWidth,
                      int32_t expectedHeight) {
  FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    explainFailure(fileName.empty() ? "no height map named" : "height map `" + fileName + "` cannot be opened");
    return 1;
  }
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  useEngineJpegErrors(decoder, errors);
  jpeg_create_decompress(&decoder);
  int32_t status = 1;
  try {
    status = decodeHeights(decoder, file, fileName, destination, expectedWidth, expectedHeight);
  } catch (const EngineStop&) {
    jpeg_destroy_decompress(&decoder);
    std::fclose(file);
    explainFailure("height map `" + fileName + "` cannot be decoded: height maps are grayscale JPEG files");
    throw;
  }
  jpeg_destroy_decompress(&decoder);
  std::fclose(file);
  return status;
}

std::vector<uint8_t> loadHeightMapOfBox(const std::string& params, int32_t size) {
  TextReader reader(params);
  const std::string fileName(reader.readWord(255));
  std::vector<uint8_t> heights(static_cast<size_t>(size) * size, 0);
  if (loadHeightMap(fileName, heights.data(), size, size) != 0) fatalError("FICHIER NON TROUVE");
  return heights;
}
