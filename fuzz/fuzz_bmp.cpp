// The BMP reader, through the surface description a script gives.

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const std::string fileName = scratchFile("picture.bmp", data, size);
  runUntilEngineExit([&] { loadSurfaceAndReadIt(fileName); });
  return 0;
}
