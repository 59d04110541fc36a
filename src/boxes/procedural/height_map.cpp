#include "boxes/procedural/height_map.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "base/messages.h"
#include "raster/jpeg_errors.h"
#include "script/TextReader.h"

namespace {

enum class HeightMapRead { kDone, kUndecodable, kWrongShape };

// The library's part of a read. A function that calls setjmp owns no object
// with a destructor (see decodeJpeg in raster/jpeg_file.cpp); the decoder is
// left open for the caller to close, whatever the result.
HeightMapRead decodeHeightMap(FILE* file, const std::string& fileName, jpeg_decompress_struct& decoder,
                              JpegErrorTrap& trap, uint8_t* destination, int32_t expectedWidth,
                              int32_t expectedHeight) {
  attachJpegErrorTrap(decoder, trap, fileName);
  if (setjmp(trap.jump) != 0) return HeightMapRead::kUndecodable;
  jpeg_create_decompress(&decoder);
  jpeg_stdio_src(&decoder, file);
  jpeg_read_header(&decoder, TRUE);
  jpeg_calc_output_dimensions(&decoder);
  // The box tables are sized for one byte per pixel of one fixed size: a
  // colour picture or another size is refused, from its header, before
  // anything is decoded or buffered.
  if (decoder.output_components != 1 || decoder.output_width != static_cast<JDIMENSION>(expectedWidth) ||
      decoder.output_height != static_cast<JDIMENSION>(expectedHeight)) {
    return HeightMapRead::kWrongShape;
  }
  jpeg_start_decompress(&decoder);
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = destination + static_cast<size_t>(decoder.output_scanline) * static_cast<size_t>(expectedWidth);
    jpeg_read_scanlines(&decoder, &row, 1);
  }
  jpeg_finish_decompress(&decoder);
  return HeightMapRead::kDone;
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
  JpegErrorTrap trap;
  switch (decodeHeightMap(file, fileName, decoder, trap, destination, expectedWidth, expectedHeight)) {
    case HeightMapRead::kUndecodable:
      explainFailure("height map `" + fileName + "` cannot be decoded: height maps are grayscale JPEG files");
      exitUndecodableJpeg(decoder, file, trap);
    case HeightMapRead::kWrongShape:
      if (checking()) {
        explainFailure(decoder.output_components != 1
                           ? "height map `" + fileName + "` is a colour picture; height maps are grayscale"
                           : formatMessage("height map `%s` is %u x %u; this box needs %d x %d", fileName.c_str(),
                                           decoder.output_width, decoder.output_height, expectedWidth,
                                           expectedHeight));
      }
      closeJpeg(decoder, file);
      return 1;
    case HeightMapRead::kDone:
      break;
  }
  closeJpeg(decoder, file);
  return 0;
}

std::vector<uint8_t> loadHeightMapOfBox(const std::string& params, int32_t size) {
  TextReader reader(params);
  const std::string fileName(reader.readWord(255));
  std::vector<uint8_t> heights(static_cast<size_t>(size) * size, 0);
  if (loadHeightMap(fileName, heights.data(), size, size) != 0) fatalError(kHeightMapNotFoundMessage);
  return heights;
}
