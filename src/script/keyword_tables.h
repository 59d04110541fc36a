#pragma once
// The script's keyword tables: one row per box type and per function type.

#include <memory>
#include <string_view>

#include "script/VLM_Box.h"
#include "script/VLM_Fonction.h"

// nullptr when the keyword names no type.
std::unique_ptr<VLM_Box> createBoxByKeyword(std::string_view keyword);
std::unique_ptr<VLM_Fonction> createFunctionByKeyword(std::string_view keyword);
