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

std::vector<std::string> reloadFindings(const EngineMessage& stop, const std::vector<std::string>& parameterErrors) {
  // The checker reads the demo folder (the current one) as it is on disk:
  // each finding names its file, line and column, errors first.
  std::vector<Finding> findings = checkDemoFolder(".");
  if (hasErrors(findings)) {
    std::stable_partition(findings.begin(), findings.end(),
                          [](const Finding& finding) { return finding.severity == Severity::Error; });
    std::vector<std::string> lines;
    for (const Finding& finding : findings) lines.push_back(formatFinding(finding));
    return lines;
  }
  // What the checker does not see (a frame that stops, a demo changed
  // since): the engine's own texts.
  std::vector<std::string> lines{
      stop.message.empty() ? formatMessage("error: the engine ends with exit code %d", stop.exitCode)
      : stop.caption.empty() ? "error: " + stop.message
                             : "error: " + stop.caption + ": " + stop.message};
  for (const std::string& error : parameterErrors) lines.push_back(std::string("error: ") + kParameterErrorCaption + ": " + error);
  return lines;
}
