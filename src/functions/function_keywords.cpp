// Function keyword table, behind the declarations the script owns in
// script/keyword_tables.h. A new function type needs its class and one row here.

#include "script/keyword_tables.h"

#include "functions/VLM_FnctConstante.h"
#include "functions/VLM_FnctIntervale.h"
#include "functions/VLM_FnctSin.h"
#include "functions/VLM_FnctStrobo.h"
#include "functions/VLM_FnctTime.h"
#include "functions/VLM_FnctTime2.h"
#include "functions/VLM_FnctTracker.h"

namespace {

struct FunctionKeyword {
  std::string_view keyword;
  std::unique_ptr<VLM_Fonction> (*create)();
};

// Returns the base pointer, so every instantiation has the one signature that
// FunctionKeyword::create can hold.
template <class Function>
std::unique_ptr<VLM_Fonction> make() {
  return std::make_unique<Function>();
}

// Row order is the order functionKeywords() reports, and lookup takes the first match, so a second
// row with the same keyword would never be reached.
const FunctionKeyword kFunctionKeywords[] = {
    {"VLM_FnctTime", make<VLM_FnctTime>},
    {"VLM_FnctSin", make<VLM_FnctSin>},
    {"VLM_FnctConstante", make<VLM_FnctConstante>},
    {"VLM_FnctStrobo", make<VLM_FnctStrobo>},
    {"VLM_FnctIntervale", make<VLM_FnctIntervale>},
    {"VLM_FnctTracker", make<VLM_FnctTracker>},
    {"VLM_FnctTime2", make<VLM_FnctTime2>},
};

}  // namespace

// The views point at the table's string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> functionKeywords() {
  std::vector<std::string_view> keywords;
  for (const FunctionKeyword& row : kFunctionKeywords) keywords.push_back(row.keyword);
  return keywords;
}

// Matches the whole keyword, case included, and hands the caller a new object on each hit; an
// unknown keyword gives null.
std::unique_ptr<VLM_Fonction> createFunctionByKeyword(std::string_view keyword) {
  for (const FunctionKeyword& row : kFunctionKeywords) {
    if (row.keyword == keyword) return row.create();
  }
  return nullptr;
}
