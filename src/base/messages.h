#pragma once
// How the engine tells the viewer about errors. The core only calls these
// functions; the application installs a sink that shows real message boxes.
// Without a sink (headless tools, tests) messages go to standard error.

#include <string>

#include "base/message_texts.h"

// Exit codes of the engine.
constexpr int kExitNormal = 0;
constexpr int kExitBadConfiguration = 1;  // Engine.ini, undecodable JPEG, unusable object file
constexpr int kExitNoTimer = 10;
constexpr int kExitFatal = 9999;  // a shell sees 9999 & 0xFF = 15

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows a message with an error icon and waits until it is dismissed.
  virtual void showError(const std::string& caption, const std::string& message) = 0;
};

// Installs the sink (nullptr: standard error only). Not owned.
void setMessageSink(MessageSink* sink);

// Writes the message to standard error, shows it through the sink, then
// ends the process with the given exit code. Never returns.
[[noreturn]] void exitWithMessage(const std::string& caption, const std::string& message, int exitCode);

// "FATAL ERROR" box, exit code 9999.
[[noreturn]] void fatalError(const std::string& message);

// "Erreur!!!!" box for a parameter text that a box or function rejects; loading goes on.
void showParameterError(const std::string& message);

// Ends the process at once: flushes standard streams and skips destructors,
// since a fatal error may strike with objects half built.
[[noreturn]] void exitProcess(int exitCode);

// How the engine stops. A harness that must outlive the engine's exits (the
// fuzz targets, the checker) installs a handler that exitProcess calls first,
// with the stop's caption and message (empty when there is none); it must not
// return (it throws). nullptr, the default, ends the process.
struct EngineStop {
  std::string caption;
  std::string message;
  int exitCode = 0;
};
using ExitHandler = void (*)(const EngineStop& stop);
void setExitHandler(ExitHandler handler);

// Ends the process with the stop's exit code, the exit handler first; the
// stop's message is only handed to the handler, never shown.
[[noreturn]] void endEngine(const EngineStop& stop);

// Checking a demo instead of playing it. A checker installs a listener:
// while one is installed the engine's messages go to it instead of standard
// error and message boxes, and a message that would end the process throws
// EngineStop instead (the listener installs an exit handler that throws), so
// that the loader can note it and read on. Playing a demo installs none, and
// then the calls below that only explain do nothing.
enum class Severity { Error, Warning };

class CheckListener {
 public:
  virtual ~CheckListener() = default;
  // A message the engine shows and goes on ("Erreur!!!!" boxes).
  virtual void engineMessage(const std::string& caption, const std::string& message) = 0;
  // Why the next engine message comes, in the author's terms; `line` (from
  // 1) when it concerns one line of the file being read.
  virtual void explain(const std::string& why, int line) = 0;
  // Something the engine accepts silently but that cannot be what was meant.
  virtual void problem(Severity severity, const std::string& text) = 0;
};

// Installs the listener and its exit handler (nullptr: none, and the exit
// handler from before is back). Not owned.
void setCheckListener(CheckListener* listener);
bool checking();
// Hand `why` to the listener, if any; nothing while playing.
void explainFailure(const std::string& why, int line = 0);
void reportProblem(Severity severity, const std::string& text);

// printf-style formatting into a std::string.
std::string formatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
