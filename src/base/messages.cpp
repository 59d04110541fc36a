/*
 * Carries the engine's errors to the user or to a checker, and ends the process. Fatal paths meet
 * in endEngine; parameter errors are shown and the caller goes on. While a listener is set,
 * messages go to it or travel in the EngineStop, and a stop becomes an exception instead of an
 * exit.
 */
#include "base/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
MessageSink* currentSink = nullptr;
CheckListener* currentListener = nullptr;
ExitHandler currentExitHandler = nullptr;
// The handler that was installed before the checker's.
ExitHandler handlerBeforeChecking = nullptr;

[[noreturn]] void throwStop(const EngineStop& stop) { throw stop; }
}  // namespace

void setExitHandler(ExitHandler handler) { currentExitHandler = handler; }

void setMessageSink(MessageSink* sink) { currentSink = sink; }

void endEngine(const EngineStop& stop) {
  std::fflush(nullptr);
  // The handler may leave by throwing, as throwStop does; if it returns, the process still ends
  // below.
  if (currentExitHandler != nullptr) currentExitHandler(stop);
  // _Exit runs no destructors or atexit handlers and need not flush streams, hence the flush
  // above.
  std::_Exit(stop.exitCode);
}

void exitProcess(int exitCode) { endEngine(EngineStop{"", "", exitCode}); }

void exitWithMessage(const std::string& caption, const std::string& message, int exitCode) {
  if (currentListener == nullptr) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
    std::fflush(stderr);
    if (currentSink != nullptr) currentSink->showError(caption, message);
  }
  endEngine(EngineStop{caption, message, exitCode});
}

void fatalError(const std::string& message) { exitWithMessage(kFatalCaption, message, kExitFatal); }

void showParameterError(const std::string& message) {
  if (currentListener != nullptr) {
    currentListener->engineMessage(kParameterErrorCaption, message);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", kParameterErrorCaption, message.c_str());
  std::fflush(stderr);
  if (currentSink != nullptr) currentSink->showError(kParameterErrorCaption, message);
}

std::string formatMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // "Script %s" with "a.txt" measures 12 and needs 13 bytes with the terminator. A failed
  // measurement leaves one byte and gives an empty string.
  std::vector<char> buffer(length > 0 ? static_cast<size_t>(length) + 1 : 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return std::string(buffer.data());
}

void setCheckListener(CheckListener* listener) {
  // Swapping one listener for another skips this, or throwStop would be saved as the handler to
  // restore.
  if (listener != nullptr && currentListener == nullptr) {
    handlerBeforeChecking = currentExitHandler;
    currentExitHandler = throwStop;
  } else if (listener == nullptr && currentListener != nullptr) {
    currentExitHandler = handlerBeforeChecking;
  }
  // Set last, because the tests above need the old listener.
  currentListener = listener;
}

bool checking() { return currentListener != nullptr; }

void explainFailure(const std::string& why, int line) {
  if (currentListener != nullptr) currentListener->explain(why, line);
}

void reportProblem(Severity severity, const std::string& text) {
  if (currentListener != nullptr) currentListener->problem(severity, text);
}
