/*
 * Sends errors and exits one of two ways: to a check listener when one is installed, otherwise to
 * standard error and the message sink. With a listener, the calls that would end the process throw
 * EngineStop instead, so control returns to whoever catches it. Both pointers are borrowed
 * globals, read without a lock.
 */
#include "platform/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
MessageSink* currentSink = nullptr;
CheckListener* currentListener = nullptr;
}

void setMessageSink(MessageSink* sink) { currentSink = sink; }

void exitProcess(int exitCode) {
  if (currentListener != nullptr) throw EngineStop{"", "", exitCode};
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void exitWithMessage(const std::string& caption, const std::string& message, int exitCode) {
  // Tested here, ahead of exitProcess, so that the exception carries the caption and message
  // instead of empty strings.
  if (currentListener != nullptr) throw EngineStop{caption, message, exitCode};
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), message.c_str());
  std::fflush(stderr);
  if (currentSink != nullptr) currentSink->showError(caption, message);
  exitProcess(exitCode);
}

void fatalError(const std::string& message) { exitWithMessage("FATAL ERROR", message, kExitFatal); }

void showParameterError(const std::string& message) {
  if (currentListener != nullptr) {
    currentListener->engineMessage("Erreur!!!!", message);
    return;
  }
  std::fprintf(stderr, "Erreur!!!!: %s\n", message.c_str());
  std::fflush(stderr);
  if (currentSink != nullptr) currentSink->showError("Erreur!!!!", message);
}

std::string formatMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring uses up an argument list, so the first pass gets a copy and the second the original.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // One byte more for the terminator: "grab_7.bmp" measures 10 and gets 11. A failed measurement
  // leaves a single zero byte, hence an empty string.
  std::vector<char> buffer(length > 0 ? static_cast<size_t>(length) + 1 : 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return std::string(buffer.data());
}

void setCheckListener(CheckListener* listener) { currentListener = listener; }

bool checking() { return currentListener != nullptr; }

void explainFailure(const std::string& why, int line) {
  if (currentListener != nullptr) currentListener->explain(why, line);
}

void reportProblem(Severity severity, const std::string& text) {
  if (currentListener != nullptr) currentListener->problem(severity, text);
}
