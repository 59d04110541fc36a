/*
 * Runs the start-up dialog in a window of its own and blocks until the user starts or leaves.
 * DialogWindow owns the window and the pixels; StartDialogState turns control numbers into an
 * outcome and holds the chosen flags. The event loop connects them: it finds the control under the
 * mouse, passes it to the state and redraws with the resulting mode.
 */
#include "platform/sdl/SdlStartDialog.h"

#include <SDL.h>

#include <array>

#include "base/messages.h"
#include "platform/start_dialog_layout.h"

namespace {

constexpr const char* kDialogTitle = "Velmor start-up";

// The picture is composed in pixels_ and then copied to the window, so it can be shown again
// without being redrawn.
class DialogWindow {
 public:
  DialogWindow() {
    SDL_DisplayMode desktop{};
    int x = 0;
    int y = 0;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      x = centredPosition(desktop.w, kDialogWidth);
      y = centredPosition(desktop.h, kDialogHeight);
    }
    window_ = SDL_CreateWindow(kDialogTitle, x, y, kDialogWidth, kDialogHeight,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN);
    if (window_ == nullptr) fatalError(kNoDisplayMessage);
    SDL_RaiseWindow(window_);
    // This surface wraps pixels_ without copying, so drawing into the array changes the surface
    // directly. The array has to outlive it, which the destructor ensures by freeing the surface
    // before the members go.
    picture_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), kDialogWidth, kDialogHeight, 32, kDialogWidth * 4,
                                                  SDL_PIXELFORMAT_RGB888);
  }
  ~DialogWindow() {
    if (picture_ != nullptr) SDL_FreeSurface(picture_);
    SDL_DestroyWindow(window_);
  }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  Uint32 id() const { return SDL_GetWindowID(window_); }

  // The artwork with the three marks over it.
  void draw(int32_t selectedMode) {
    drawDialogArtwork(pixels_.data());
    drawMarks(pixels_.data(), selectedMode);
    show();
  }

  void show() {
    // Fetched on each call, since SDL can replace a window's surface when the window changes.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr || picture_ == nullptr) return;
    SDL_BlitSurface(picture_, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window_);
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Surface* picture_ = nullptr;
  std::array<uint32_t, static_cast<size_t>(kDialogWidth) * kDialogHeight> pixels_{};
};

}  // namespace

int32_t runStartDialog(DisplayFlags& flags) {
  StartDialogState state;
  DialogOutcome outcome = DialogOutcome::KeepRunning;
  {
    // The inner block destroys the window before the event queue is emptied below, so events from
    // its closing are discarded as well.
    DialogWindow dialog;
    dialog.draw(state.selectedMode);
    // A click counts when the button goes down and up over the same control.
    int32_t pressed = kControlNone;
    while (outcome == DialogOutcome::KeepRunning) {
      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) continue;
      switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
          if (event.button.windowID == dialog.id() && event.button.button == SDL_BUTTON_LEFT) {
            pressed = controlAt(event.button.x, event.button.y);
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (event.button.windowID == dialog.id() && event.button.button == SDL_BUTTON_LEFT) {
            const int32_t released = controlAt(event.button.x, event.button.y);
            // Pressing on one control and releasing on another, or on none, does nothing.
            if (released != kControlNone && released == pressed) {
              outcome = state.command(released);
              if (outcome == DialogOutcome::KeepRunning) dialog.draw(state.selectedMode);
            }
            // Forgotten after any left release in the dialog, so a press cannot pair with a later
            // one.
            pressed = kControlNone;
          }
          break;
        case SDL_MOUSEMOTION:
          dialog.draw(state.selectedMode);
          break;
        case SDL_KEYDOWN:
          // "GO!" is the dialog's default button.
          if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            outcome = state.command(kControlGo);
          }
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED) dialog.show();
          break;
        default:
          // Close requests and other keys do nothing: only the close box ends the dialog.
          break;
      }
    }
  }
  // Nothing the dialog received reaches the engine's window.
  SDL_PumpEvents();
  // Pumping first collects waiting system events into the queue, so that the flush removes those
  // too.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // The flags are copied out whatever the outcome; the return value alone tells whether to start,
  // 1 for Go and 0 otherwise.
  flags = state.flags;
  return outcome == DialogOutcome::Go ? 1 : 0;
}
