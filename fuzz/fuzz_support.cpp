/*
 * Turns an engine stop into an EngineExit exception and hands fuzz input to the readers as files
 * in a scratch folder. Preparation comes first in a target, since it installs the handler that
 * runUntilEngineExit relies on.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/messages.h"
#include "raster/VLM_Surface.h"

namespace {

constexpr int64_t kFuzzSurfaceBudget = int64_t{32} * 1024 * 1024;

void throwEngineExit(const EngineStop& stop) { throw EngineExit{stop.exitCode}; }

// Never destroyed: the handler that removes the folder runs at exit, after
// static objects may already be gone.
const std::string& scratchFolder() {
  // The process id in the name keeps fuzzers running side by side out of each other's files.
  static const std::string* folder = [] {
    auto* path = new std::string(std::filesystem::temp_directory_path().string() + "/velmor-fuzz-" +
                                 std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(*path);
    return path;
  }();
  return *folder;
}

}  // namespace

void prepareEngineForFuzzing() {
  // The static's initialiser runs on the first call and later calls pass over it, so the exit
  // handler is registered once.
  static const bool prepared = [] {
    setExitHandler(throwEngineExit);
    VLM_Surface::setBudget(kFuzzSurfaceBudget);
    std::atexit([] {
      std::error_code ignored;
      // The error_code form reports failure without throwing, which would terminate the process
      // during exit.
      std::filesystem::remove_all(scratchFolder(), ignored);
    });
    return true;
  }();
  (void)prepared;
}

void loadSurfaceAndReadIt(const std::string& fileName) {
  VLM_Surface surface;
  surface.create("\"" + fileName + "\"");
  uint32_t sum = 0;
  for (int64_t i = 0; i < surface.pixelCount(); ++i) sum += surface.pixels[i];
  // Kept, so that the reads are not left out.
  volatile uint32_t kept = sum;
  (void)kept;
}

std::string scratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = scratchFolder() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  // An empty input skips the write and leaves an empty file.
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}
