#pragma once
// In author mode the engine never stops on a broken demo: a message that
// would end the process ends the load or the frame instead, and the
// author sees it over the picture. Parameter errors ("Erreur!!!!") are
// kept to be shown too; loading goes on after them as always.

#include <string>
#include <vector>

#include "author/author_overlay.h"
#include "base/messages.h"

// Thrown in place of ending the process, by the exit handler installed with
// the sink: every way the engine ends (a fatal message, the JPEG library's
// error, the object loader's) comes back to the author mode.
using EngineMessage = EngineStop;

class AuthorMessageSink : public MessageSink {
 public:
  // Installs this sink and the exit handler that throws EngineMessage;
  // uninstall puts back the defaults (standard error, ending the process).
  void install();
  static void uninstall();
  // Keeps parameter errors; the other messages end the engine, and the exit
  // handler throws them.
  void showError(const std::string& caption, const std::string& message) override;
  // The parameter errors since the last call, oldest first.
  std::vector<std::string> takeParameterErrors();

 private:
  std::vector<std::string> parameterErrors_;
};

// The lines the overlay shows for a load that failed with `stop`: the
// checker's findings for the demo in the current folder, errors first,
// or, when the checker finds no error, the engine's message and the
// parameter errors after it. This and loadedFindings are the one place
// that turns what the engine and the checker say into what the author reads.
OverlayFindings reloadFindings(const EngineMessage& stop, const std::vector<std::string>& parameterErrors);
// The lines for a load that succeeded: the checker's findings, errors first
// (lines that can never draw, then what is probably not meant), or the
// parameter errors as warnings when the checker has nothing to say.
OverlayFindings loadedFindings(const std::vector<std::string>& parameterErrors);
