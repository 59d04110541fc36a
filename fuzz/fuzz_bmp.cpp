// The BMP reader, through the surface description a script gives.

#include "fuzz_support.h"
#include "raster/VLM_Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const std::string fileName = scratchFile("picture.bmp", data, size);
  runUntilEngineExit([&] {
    VLM_Surface surface;
    surface.create("\"" + fileName + "\"");
    // Every pixel must be readable.
    uint32_t sum = 0;
    for (int64_t i = 0; i < surface.pixelCount(); ++i) sum += surface.pixels[i];
    (void)sum;
  });
  return 0;
}
