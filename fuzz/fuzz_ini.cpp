// Engine.ini: the reader, then every lookup the engine makes.

#include "fuzz_support.h"
#include "script/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const std::string fileName = scratchFile("Engine.ini", data, size);
  runUntilEngineExit([&] {
    const IniFile settings(fileName);
    int32_t number = 0;
    double tempo = 0.0;
    std::string text;
    settings.getInt("[OPTIONS]", "ShowInfos", number);
    settings.getString("[OPTIONS]", "StartImage", text);
    settings.getString("[VLM_SCRIPT]", "FileName", text);
    settings.getInt("[VLM_ZIK]", "Type", number);
    settings.getString("[VLM_ZIK]", "FileName", text);
    settings.getDouble("[VLM_ZIK]", "BPM", tempo);
  });
  return 0;
}
