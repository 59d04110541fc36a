#pragma once
// What every fuzz target shares: the engine's exits become an exception
// that the target catches, so that one input ending the engine (a fatal
// message, an undecodable JPEG) does not end the fuzzer; inputs are written
// to a scratch folder because the readers take file names.

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/VLM_Fonction.h"

// Thrown by the exit handler instead of ending the process.
struct EngineExit {
  int exitCode;
};

// Installs the exit handler and a small surface ceiling (inputs that ask for
// more are refused at once instead of being decoded); once per process.
void prepareEngineForFuzzing();

// Writes the bytes to `name` in this process's scratch folder; returns the path.
std::string scratchFile(const std::string& name, const uint8_t* data, size_t size);

// Creates a surface from the quoted file name, as a script's surface
// declaration does, and reads every pixel it holds.
void loadSurfaceAndReadIt(const std::string& fileName);

// Runs the work; an engine exit ends it like a return.
template <class Work>
void runUntilEngineExit(Work work) {
  try {
    work();
  } catch (const EngineExit&) {
  }
}

// A function of fixed value, for driving one box directly.
class FixedValue : public VLM_Fonction {
 public:
  explicit FixedValue(float value) : value_(value) {}
  float value() const override { return value_; }

 private:
  float value_;
};
