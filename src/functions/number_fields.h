#pragma once
// The numbers a function type reads from the front of its parameter text.
// A field that is missing or unreadable keeps its initial value, and the
// fields after an unreadable one are not read. A checker is told which
// fields were left and the values used instead (a warning: the engine
// draws what those values draw); playing a demo reads them exactly as
// before and says nothing.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "script/TextReader.h"

struct NumberField {
  std::string_view name;
  char conversion;         // 'd' or 'f', as in the type's format
  std::string_view used;   // the field's initial value, as the guide gives it
};

namespace number_fields {

// "a", "a and b", "a, b and c".
inline std::string listed(const std::string& joined, const std::string& last, bool several) {
  return several ? joined + " and " + last : last;
}

}  // namespace number_fields

// `read` is what sscanf returned for `fields`, read in order from `params`.
inline void noteNumbersRead(const std::string& params, int read, std::initializer_list<NumberField> fields) {
  if (!checking()) return;
  const int wanted = static_cast<int>(fields.size());
  if (read < 0) read = 0;
  if (read >= wanted) return;
  // Where the first field left stands: past the fields read.
  std::string skip;
  int index = 0;
  for (const NumberField& field : fields) {
    if (index++ >= read) break;
    skip += std::string("%*") + field.conversion + " ";
  }
  skip += "%n";
  int end = 0;
  std::sscanf(params.c_str(), skip.c_str(), &end);
  TextReader rest(std::string_view(params).substr(static_cast<size_t>(end)));
  const std::string_view unreadable = rest.readWord(params.size());

  std::string names, values, lastName, lastValue;
  bool sameValue = true;
  index = 0;
  int left = 0;
  for (const NumberField& field : fields) {
    if (index++ < read) continue;
    if (left++ > 0) {
      names += (names.empty() ? "" : ", ") + lastName;
      values += (values.empty() ? "" : ", ") + lastValue;
      sameValue = sameValue && lastValue == field.used;
    }
    lastName = std::string(field.name);
    lastValue = std::string(field.used);
  }
  const std::string what = number_fields::listed(names, lastName, left > 1);
  const std::string taken = sameValue ? lastValue : number_fields::listed(values, lastValue, true);
  reportProblem(Severity::Warning,
                unreadable.empty()
                    ? what + (left > 1 ? " are" : " is") + " missing, taken as " + taken
                    : "`" + std::string(unreadable) + "` is no number: " + what + (left > 1 ? " are" : " is") +
                          " taken as " + taken + " (the fields after an unreadable one are not read)");
}
