#include "author/engine_messages.h"

#include <algorithm>
#include <utility>

#include "check/demo_check.h"

namespace {

[[noreturn]] void throwEngineMessage(const EngineStop& stop) { throw stop; }

}  // namespace

void AuthorMessageSink::install() {
  setMessageSink(this);
  setExitHandler(throwEngineMessage);
}

void AuthorMessageSink::uninstall() {
  setMessageSink(nullptr);
  setExitHandler(nullptr);
}

void AuthorMessageSink::showError(const std::string& caption, const std::string& message) {
  if (caption == kParameterErrorCaption) parameterErrors_.push_back(message);
}

std::vector<std::string> AuthorMessageSink::takeParameterErrors() { return std::exchange(parameterErrors_, {}); }

namespace {

// The checker's findings for the demo in the current folder, as it is on
// disk: each names its file, line and column, errors first.
OverlayFindings checkerFindings() {
  std::vector<Finding> findings = checkDemoFolder(".");
  const auto warnings = std::stable_partition(findings.begin(), findings.end(), [](const Finding& finding) {
    return finding.severity == Severity::Error;
  });
  OverlayFindings shown;
  shown.errors = static_cast<size_t>(warnings - findings.begin());
  for (const Finding& finding : findings) shown.lines.push_back(formatFinding(finding));
  return shown;
}

}  // namespace

OverlayFindings reloadFindings(const EngineMessage& stop, const std::vector<std::string>& parameterErrors) {
  OverlayFindings shown = checkerFindings();
  if (shown.errors > 0) return shown;
  // What the checker does not see (a frame that stops, a demo changed
  // since): the engine's own texts.
  shown.lines = {stop.message.empty() ? formatMessage("error: the engine ends with exit code %d", stop.exitCode)
                 : stop.caption.empty() ? "error: " + stop.message
                                        : "error: " + stop.caption + ": " + stop.message};
  for (const std::string& error : parameterErrors) shown.lines.push_back(std::string("error: ") + kParameterErrorCaption + ": " + error);
  shown.errors = shown.lines.size();
  return shown;
}

OverlayFindings loadedFindings(const std::vector<std::string>& parameterErrors) {
  OverlayFindings shown = checkerFindings();
  if (!shown.lines.empty()) return shown;
  for (const std::string& error : parameterErrors) shown.lines.push_back(std::string("warning: ") + kParameterErrorCaption + ": " + error);
  return shown;
}
