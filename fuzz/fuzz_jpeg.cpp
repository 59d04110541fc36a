// JPEG files: as a surface (script surfaces and the start image) and as the
// height maps of both sizes the boxes use.

#include <vector>

#include "boxes/procedural/height_map.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const std::string fileName = scratchFile("picture.jpg", data, size);
  runUntilEngineExit([&] { loadSurfaceAndReadIt(fileName); });
  for (const int32_t side : {256, 512}) {
    runUntilEngineExit([&] {
      std::vector<uint8_t> map(static_cast<size_t>(side) * side);
      loadHeightMap(fileName, map.data(), side, side);
    });
  }
  return 0;
}
