// LWO2 objects: the loader, then the 3D-object box in its three modes, whose
// mesh preparation and drawing trust what the loader accepted.

#include "boxes/3d/VLM_BoxObjet3D.h"
#include "boxes/3d/lwo2_loader.h"
#include "fuzz_support.h"
#include "raster/VLM_Surface.h"
#include "script/shared_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  Mesh3D parsed;
  if (!parseLwo2(data, size, parsed)) return 0;
  const std::string fileName = scratchFile("object.lwo", data, size);
  resetSharedState();
  // Eye in front of the origin, looking at it; both switches on.
  FixedValue eyeX(0.5f), eyeY(0.3f), eyeZ(-4.0f), origin(0.0f), on(1.0f);
  const FunctionArgs functions{&eyeX, &eyeY, &eyeZ, &origin, &origin, &origin, &on, &on, nullptr, nullptr};
  VLM_Surface screen(512, 256);
  VLM_Surface texture(256, 256);
  for (int64_t i = 0; i < texture.pixelCount(); ++i) {
    texture.pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  }
  const InputArgs inputs{&texture, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  for (const char* mode : {" 0 0", " 1 1", " 2 1"}) {
    runUntilEngineExit([&] {
      VLM_BoxObjet3D box;
      if (box.init(fileName + mode) != 0) return;
      box.process(screen, functions, inputs);
    });
  }
  return 0;
}
