#pragma once
// SDL start-up and the services that do not belong to a window: the message
// boxes behind fatalError and parameter errors, and the process priority.

#include <string>

#include "base/messages.h"

// Shows the engine's messages in SDL message boxes with the error icon.
class SdlMessageSink : public MessageSink {
 public:
  void showError(const std::string& caption, const std::string& message) override;
};

class SdlSystem {
 public:
  // Starts SDL's video and event subsystems. When that works (a display is
  // there), message boxes are shown from then on; otherwise messages go to
  // standard error only and never wait for anyone.
  SdlSystem();
  ~SdlSystem();
  SdlSystem(const SdlSystem&) = delete;
  SdlSystem& operator=(const SdlSystem&) = delete;

  bool hasDisplay() const { return hasDisplay_; }

 private:
  bool hasDisplay_ = false;
  SdlMessageSink sink_;
};

// Asks for a higher scheduling priority; carries on quietly when the system
// refuses it.
void raiseProcessPriority();
