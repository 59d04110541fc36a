#pragma once
// The script's keyword tables: one row per box type and per function type.
// Declared here, where the script reads them; the tables themselves know
// every type and live with them, in boxes/box_keywords.cpp and
// functions/function_keywords.cpp.

#include <memory>
#include <string_view>
#include <vector>

#include "script/VLM_Box.h"
#include "script/box_contract.h"
#include "script/VLM_Fonction.h"

// nullptr when the keyword names no type.
std::unique_ptr<VLM_Box> createBoxByKeyword(std::string_view keyword);
std::unique_ptr<VLM_Fonction> createFunctionByKeyword(std::string_view keyword);

// What the box type of that keyword needs; nullptr for an unknown keyword.
const BoxContract* boxContractFor(std::string_view keyword);
// Every keyword, in table order.
std::vector<std::string_view> boxKeywords();
std::vector<std::string_view> functionKeywords();
