/*
 * A switch driven by the shared music position's pattern; the time passed to update is ignored.
 */
#include "functions/VLM_FnctIntervale.h"

#include "base/messages.h"
#include "base/number_fields.h"

#include "script/shared_state.h"

int32_t VLM_FnctIntervale::init(const std::string& params) {
  const int read = readNumbers(params, firstPattern_, lastPattern_);
  noteNumbersRead(params, read, {{"first pattern", 'd', "0"}, {"last pattern", 'd', "0"}});
  if (read == 2 && firstPattern_ > lastPattern_) {
    reportProblem(Severity::Warning, "the first pattern is after the last one: it is never on");
  }
  return 0;
}

void VLM_FnctIntervale::update(float) {
  const int32_t pattern = sharedState().music.pattern;
  // Both ends count: 4 to 6 gives 1.0 in patterns 4, 5 and 6.
  value_ = firstPattern_ <= pattern && pattern <= lastPattern_ ? 1.0f : 0.0f;
}
