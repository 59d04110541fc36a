#pragma once
// How the engine tells the viewer about errors. The core only calls these
// functions; the application installs a sink that shows real message boxes.
// Without a sink (headless tools, tests) messages go to standard error.

#include <string>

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

// A harness that must outlive the engine's exits (the fuzz targets) installs
// a handler that exitProcess calls first; it must not return (it throws).
// nullptr, the default, ends the process.
using ExitHandler = void (*)(int exitCode);
void setExitHandler(ExitHandler handler);

// Loading a demo needs more memory than there is, or than the surfaces may
// take together: fatal, like every other failure while loading.
constexpr const char* kOutOfMemoryMessage = "Mémoire insuffisante pour charger la démo!!";

// printf-style formatting into a std::string.
std::string formatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
