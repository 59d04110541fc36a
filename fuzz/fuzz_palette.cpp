// The voxel volume's palette file: read, the volume filled from it, one
// frame drawn.

#include "boxes/procedural/VLM_BoxVoxelEffect.h"
#include "fuzz_support.h"
#include "raster/VLM_Surface.h"
#include "script/shared_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const std::string fileName = scratchFile("colours.pal", data, size);
  resetSharedState();
  runUntilEngineExit([&] {
    VLM_BoxVoxelEffect box;
    if (box.init(fileName) != 0) return;
    FixedValue phase(0.37f), on(1.0f);
    VLM_Surface screen(512, 256);
    const FunctionArgs functions{&phase, &on, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    box.process(screen, functions, InputArgs{});
  });
  return 0;
}
