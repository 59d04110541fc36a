// Engine.ini: the reader, then every setting the engine reads.

#include "fuzz_support.h"
#include "demo/demo_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const std::string fileName = scratchFile("Engine.ini", data, size);
  runUntilEngineExit([&] {
    const DemoSettings settings = readDemoSettings(fileName);
    (void)settings;
  });
  return 0;
}
