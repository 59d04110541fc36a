// The velmor program: run in a demo folder (or given one), it reads
// Engine.ini, shows the start-up dialog, opens its window or goes full
// screen, shows and fades the start image, plays the music and renders the
// demo until Escape or the window is closed. Enter saves a screenshot.
// With --author it opens its window at once and runs the author mode.

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/author_mode.h"

#include "base/messages.h"
#include "demo/demo_opener.h"
#include "demo/intro.h"
#include "platform/display_layout.h"
#include "platform/info_overlay.h"
#include "platform/screenshot.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlMusicPlayer.h"
#include "platform/sdl/SdlStartDialog.h"
#include "platform/sdl/SdlSystem.h"
#include "raster/VLM_Surface.h"
#include "simd/cpu_features.h"
#include "script/VLM_Script.h"
#include "script/shared_state.h"
#include "timing/HiResTimer.h"

namespace {

class Engine {
 public:
  int run();

 private:
  // Handles one message the way the engine's window procedure does.
  void engineWndProc(const WindowMessage& message);
  // One turn of the message pump: false when nothing was pending. A quit
  // request is delivered once the queue holds nothing else, like a posted
  // quit message; `quit` tells whether this turn delivered it.
  bool pumpOneMessage(bool& quit);

  SdlDisplay display_;
  std::unique_ptr<VLM_Surface> screen_;
  ScreenshotTaker screenshots_;
  bool quitPosted_ = false;
};

void Engine::engineWndProc(const WindowMessage& message) {
  switch (message.kind) {
    case WindowMessageKind::CloseRequest:
      // The window itself is destroyed later, at shutdown.
      quitPosted_ = true;
      break;
    case WindowMessageKind::KeyDown:
      if (message.key == kKeyReturn && screen_ != nullptr) screenshots_.takeScreenshot(*screen_);
      if (message.key == kKeyEscape) quitPosted_ = true;
      // Other keys do nothing.
      break;
    case WindowMessageKind::Other:
      break;
  }
}

bool Engine::pumpOneMessage(bool& quit) {
  quit = false;
  WindowMessage message;
  if (display_.nextMessage(message)) {
    engineWndProc(message);
    return true;
  }
  if (quitPosted_) {
    quitPosted_ = false;
    quit = true;
    return true;
  }
  return false;
}

int Engine::run() {
  SdlSystem system;
  const std::string levelError = cpu_features::capFromEnvironment();
  if (!levelError.empty()) fatalError(levelError);
  // The settings first: a missing or broken Engine.ini ends the engine
  // before any window opens.
  const DemoSettings settings = readDemoSettings();

  // The start-up dialog decides the display, before any other window.
  if (!system.hasDisplay()) fatalError(kNoDisplayMessage);
  DisplayFlags flags;
  if (runStartDialog(flags) == 0) exitProcess(kExitNormal);

  // Window, display, cursor, priority.
  display_.createWindow(flags);
  display_.initDisplay();
  if (flags.fullScreen != 0) display_.hideCursor();
  raiseProcessPriority();
  InfoOverlay overlay;

  // The screen surface and the start image.
  screen_ = makeScreen();
  std::unique_ptr<VLM_Surface> startImage = loadStartImage(settings);
  screen_->copy(*startImage);
  display_.present(screen_->pixels, nullptr);

  // The script; the start image stays on screen while it loads.
  SdlMusicPlayer music(settings.music);
  std::unique_ptr<VLM_Script> script = openDemoOrStop(settings.scriptName, &music);

  // Three seconds of start image. Messages are handled, and a quit request
  // made now is consumed here without effect.
  HiResTimer waitTimer;
  waitTimer.start();
  while (waitTimer.elapsed() < kStartImageSeconds) {
    bool quit = false;
    pumpOneMessage(quit);
    display_.present(screen_->pixels, nullptr);
  }

  // The fade, step after step with no message handling.
  for (int32_t step = 0; step < kFadeSteps; ++step) {
    drawFadeStep(*screen_, *startImage, step);
    display_.present(screen_->pixels, nullptr);
  }

  // Music, then the demo clock; the frame-rate timer.
  script->start();
  HiResTimer rateTimer;
  rateTimer.start();
  startImage.reset();

  // Main loop: all pending messages first, a frame only when none is left.
  for (;;) {
    bool quit = false;
    if (pumpOneMessage(quit)) {
      if (quit) break;
      continue;
    }
    script->frame(*screen_);
    const bool present = sharedState().presentEnabled;
    if (settings.showInfos != 0) {
      if (overlay.countFrame(rateTimer.elapsed())) rateTimer.start();
      overlay.showPosition(sharedState().music);
    }
    // Until the music allows it, the last (black) fade step stays on screen;
    // the overlay is drawn over whatever is shown.
    if (present || settings.showInfos != 0) {
      display_.present(present ? screen_->pixels : nullptr, settings.showInfos != 0 ? &overlay : nullptr);
    }
  }

  // Shutdown: the script (which stops the music), the screen surface, the
  // display mode, the window.
  script.reset();
  screen_.reset();
  display_.restoreDisplayMode();
  display_.destroyWindow();
  return kExitNormal;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  bool author = false;
  CLI::App app{"Velmor Demo Engine: plays the demo whose Engine.ini is in DEMO_FOLDER (default: the current "
               "folder); every file is read relative to that folder."};
  app.add_option("DEMO_FOLDER", folder, "the demo folder");
  app.add_flag("--author", author,
               "author mode: a window at once, no start-up dialog or start image; the demo reloads whenever "
               "Engine.ini, the script or a file it names is saved (F5 by hand), and a broken one shows what "
               "is wrong over the last good one");
  app.set_version_flag("--version", "velmor (Velmor Demo Engine) 0.9beta");
  app.footer(
      "Keys: Escape quits, Enter saves grab_N.bmp in the demo folder.\n"
      "Author mode: Space pauses and resumes, Left / Right seek 1 s (Shift: 10 s), Up / Down go to the previous / "
      "next order position (a stream: 4-beat bar), Home to the start, L loops the current one.\n"
      "The timeline below the picture (T hides it): click or drag to seek, Shift+drag loops a range, the wheel "
      "zooms. Tab picks a tracker table, whose steps the mouse or + / - set in the script (Ctrl+Z undoes); S shows "
      "a surface, M mutes and Shift+M solos the wiring line under the mouse. F hides or shows the checker's findings, Page Up / "
      "Page Down scroll them.");
  CLI11_PARSE(app, argc, argv);
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "velmor: cannot open the demo folder %s: %s\n", folder.c_str(), std::strerror(errno));
    return kExitBadConfiguration;
  }
  // Memory that runs out anywhere (the start image, a box's tables, a
  // blast) ends in the engine's fatal message rather than in terminate.
  try {
    if (author) return runAuthorMode();
    Engine engine;
    return engine.run();
  } catch (const std::bad_alloc&) {
    fatalError(kOutOfMemoryMessage);
  }
}
