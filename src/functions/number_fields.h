#pragma once
// The numbers a function type reads from the front of its parameter text.
// A checker is told when fewer could be read than the type uses; playing a
// demo reads them exactly as before and says nothing.

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/messages.h"

// `read` is what sscanf returned for the fields, in the order of `names`.
inline void noteNumbersRead(std::string_view keyword, int read, std::initializer_list<std::string_view> names) {
  if (!checking()) return;
  const int wanted = static_cast<int>(names.size());
  if (read < 0) read = 0;
  if (read >= wanted) return;
  std::string all, missing;
  int i = 0;
  for (const std::string_view name : names) {
    all += (i > 0 ? " " : "") + std::string(name);
    if (i >= read) missing += (missing.empty() ? "" : ", ") + std::string(name);
    ++i;
  }
  reportProblem(Severity::Error, "`" + std::string(keyword) + "` needs " + std::to_string(wanted) +
                                     " numbers (" + all + "); missing or unreadable: " + missing);
}
