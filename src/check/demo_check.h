#pragma once
// Checking a demo without playing it: every problem the engine would stop on
// or silently draw nothing for, each with its file, line and column. The
// script is read through the engine's own loader and box contracts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"  // Severity

struct Finding {
  std::string file;
  int line = 0;    // from 1; 0 when the finding concerns the file as a whole
  int column = 0;  // from 1
  Severity severity = Severity::Error;
  std::string text;
};

// Why the player could not play this music file ("" when it can): `type`
// is the [VLM_ZIK] Type. The core reads no music; a program that links the
// player passes this in.
using MusicProbe = std::function<std::string(int32_t type, const std::string& fileName)>;

// Engine.ini in `folder`, the script it names and every file the script
// names, relative to that folder. Without a probe, music is only opened.
std::vector<Finding> checkDemoFolder(const std::string& folder, const MusicProbe& probeMusic = {});
// A script alone; the files it names are looked up beside it.
std::vector<Finding> checkScriptFile(const std::string& path);
// "FILE:LINE:COLUMN: error: TEXT" (or "warning:"); control characters
// (a NUL byte among them) are shown escaped, "\x00", so nothing is cut.
std::string formatFinding(const Finding& finding);
std::string escapeControls(std::string_view text);
// True when any finding is an error.
bool hasErrors(const std::vector<Finding>& findings);
