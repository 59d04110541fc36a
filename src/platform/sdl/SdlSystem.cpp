#include "platform/sdl/SdlSystem.h"

#include <SDL.h>
#include <sys/resource.h>

void SdlMessageSink::showError(const std::string& caption, const std::string& message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), message.c_str(), nullptr);
}

SdlSystem::SdlSystem() {
  // Ctrl-C and kill end the process as usual instead of becoming a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Scaled full-screen pictures keep their hard pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Frames are shown as fast as they are drawn.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The first click on a window that is not focused still counts.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  hasDisplay_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  // Without a display SDL falls back to drivers that show nothing; a dialog
  // there would wait for clicks that can never come.
  const char* driver = hasDisplay_ ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver == nullptr || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
      SDL_strcmp(driver, "evdev") == 0) {
    hasDisplay_ = false;
  }
  if (hasDisplay_) setMessageSink(&sink_);
}

SdlSystem::~SdlSystem() {
  setMessageSink(nullptr);
  SDL_Quit();
}

void raiseProcessPriority() {
  // A modest boost, like a desktop's "high" class; refused without privileges.
  setpriority(PRIO_PROCESS, 0, -5);
}
