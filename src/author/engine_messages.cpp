#include "author/engine_messages.h"

#include <utility>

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
  if (caption == "Erreur!!!!") parameterErrors_.push_back(message);
}

std::vector<std::string> AuthorMessageSink::takeParameterErrors() { return std::exchange(parameterErrors_, {}); }

std::vector<std::string> reloadFindings(const EngineMessage& stop, const std::vector<std::string>& parameterErrors) {
  // The engine's own texts; the checker's findings, each with its file,
  // line and column, take their place once the checker is built in.
  std::vector<std::string> lines{
      stop.message.empty() ? formatMessage("error: the engine ends with exit code %d", stop.exitCode)
      : stop.caption.empty() ? "error: " + stop.message
                             : "error: " + stop.caption + ": " + stop.message};
  for (const std::string& error : parameterErrors) lines.push_back("error: Erreur!!!!: " + error);
  return lines;
}
