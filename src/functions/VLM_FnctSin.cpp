/*
 * Turns the time given to update() into a sine wave shaped by four numbers that init() reads.
 */
#include "functions/VLM_FnctSin.h"

#include <cmath>
#include "base/number_fields.h"
#include "math/correctly_rounded.h"

int32_t VLM_FnctSin::init(const std::string& params) {
  const int read = readNumbers(params, frequency_, phase_, amplitude_, offset_);
  noteNumbersRead(params, read,
                  {{"frequency", 'f', "0"}, {"phase", 'f', "0"}, {"amplitude", 'f', "0"}, {"offset", 'f', "0"}});
  return 0;
}

void VLM_FnctSin::update(float time) {
  // Casting time selects the double overload of sin; only the final sum narrows to float.
  value_ = static_cast<float>(correctly_rounded::sin(static_cast<double>(time) * frequency_ + phase_) * amplitude_ +
                              offset_);
}
