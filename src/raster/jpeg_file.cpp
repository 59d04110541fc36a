// JPEG reading through libjpeg. Data the library cannot decode makes it
// print its message on standard error and the engine end with exit code 1
// (a checker gets the message instead). The size the header claims is
// judged before anything is decoded: a few hundred bytes of progressive JPEG
// may claim 60000 x 60000 pixels, which the library would otherwise buffer
// whole at the start of decompression.

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "base/messages.h"
#include "raster/VLM_Surface.h"
#include "raster/jpeg_errors.h"
#include "raster/pixel.h"

namespace {

[[noreturn]] void stopUndecodable(jpeg_decompress_struct& decoder, FILE* file, const JpegErrorTrap& trap,
                                  const std::string& fileName) {
  explainFailure("`" + fileName + "` cannot be decoded as JPEG" +
                 (fileName.empty() || fileName.back() != 'p'
                      ? std::string(" (only a name whose last letter is a lower-case `p` is read as BMP)")
                      : std::string()));
  exitUndecodableJpeg(decoder, file, trap);
}

enum class JpegRead { kDone, kUndecodable, kTooLarge, kOverBudget };

// The library's part of a read, into `surface`, with the caller's row buffer.
// A function that calls setjmp owns no object with a destructor: the jump
// would skip it, and WebAssembly's exception handling (the web build) cannot
// have a setjmp and the clean-up after an exception in one function. The
// decoder is left open for the caller to close, whatever the result.
JpegRead decodeJpeg(FILE* file, const std::string& fileName, jpeg_decompress_struct& decoder, JpegErrorTrap& trap,
                    VLM_Surface& surface, std::vector<uint8_t>& triples) {
  attachJpegErrorTrap(decoder, trap, fileName);
  if (setjmp(trap.jump) != 0) return JpegRead::kUndecodable;
  jpeg_create_decompress(&decoder);
  jpeg_stdio_src(&decoder, file);
  jpeg_read_header(&decoder, TRUE);
  // Grayscale pictures come out as grey triples like colour ones.
  decoder.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&decoder);

  const int64_t pixelTotal = static_cast<int64_t>(decoder.output_width) * decoder.output_height;
  if (pixelTotal > kMaxLoadedPixels) return JpegRead::kTooLarge;
  if (!surface.budgetAllows(pixelTotal)) return JpegRead::kOverBudget;
  const int32_t w = static_cast<int32_t>(decoder.output_width);
  surface.allocate(w, static_cast<int32_t>(decoder.output_height));
  triples.resize(static_cast<size_t>(w) * 3);

  jpeg_start_decompress(&decoder);
  while (decoder.output_scanline < decoder.output_height) {
    const int32_t y = static_cast<int32_t>(decoder.output_scanline);
    JSAMPROW row = triples.data();
    jpeg_read_scanlines(&decoder, &row, 1);
    for (int32_t x = 0; x < w; ++x) {
      surface.at(x, y) = makePixel(triples[x * 3], triples[x * 3 + 1], triples[x * 3 + 2]);
    }
  }
  jpeg_finish_decompress(&decoder);
  return JpegRead::kDone;
}

}  // namespace

int32_t VLM_Surface::loadJpeg(const std::string& fileName) {
  FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    explainFailure("`" + fileName + "` cannot be opened");
    return 1;
  }
  jpeg_decompress_struct decoder{};
  JpegErrorTrap trap;
  std::vector<uint8_t> triples;
  switch (decodeJpeg(file, fileName, decoder, trap, *this, triples)) {
    case JpegRead::kUndecodable:
      stopUndecodable(decoder, file, trap, fileName);
    case JpegRead::kTooLarge:
      closeJpeg(decoder, file);
      explainFailure("`" + fileName + "` is too large");
      return 1;
    case JpegRead::kOverBudget:
      closeJpeg(decoder, file);
      fatalError(kOutOfMemoryMessage);
    case JpegRead::kDone:
      break;
  }
  closeJpeg(decoder, file);
  return 0;
}
