#include "functions/VLM_FnctStrobo.h"

#include "base/messages.h"
#include "base/number_fields.h"

#include "math/fixed_point.h"
#include "script/shared_state.h"

int32_t VLM_FnctStrobo::init(const std::string& params) {
  const int read = readNumbers(params, period_, onLength_, rowOffset_);
  noteNumbersRead(params, read, {{"period", 'd', "0"}, {"on-length", 'd', "0"}, {"row offset", 'd', "0"}});
  if (read >= 1 && period_ <= 0) reportProblem(Severity::Warning, "period must be above 0: the strobe stays off");
  return 0;
}

void VLM_FnctStrobo::update(float) {
  // A period of 0 has no remainder: the strobe stays off.
  if (period_ == 0) {
    value_ = 0.0f;
    return;
  }
  const int64_t rows = wrapSub(sharedState().music.row, rowOffset_);
  // Truncated division: the remainder takes the sign of (row - rowOffset).
  const int64_t remainder = rows % period_;
  value_ = remainder < onLength_ ? 1.0f : 0.0f;
}
