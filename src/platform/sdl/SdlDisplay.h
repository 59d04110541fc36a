#pragma once
// The engine's window and the display of frames on SDL2: a 512 x 256 window,
// or full screen at the desktop's resolution showing the old 512 x 384 or
// 640 x 480 picture scaled to fit. Frames are shown only inside our own
// window. Also turns the window's events into the messages the engine's
// window procedure handles.

#include <cstdint>
#include <string>

#include "platform/display_layout.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
class InfoOverlay;

constexpr const char* kWindowTitle = "Velmor Demo Engine V0.9beta :)";

// Key codes of the engine's window procedure (the old virtual-key values).
constexpr int32_t kKeyReturn = 0x0D;
constexpr int32_t kKeyEscape = 0x1B;

enum class WindowMessageKind { CloseRequest, KeyDown, Other };

// The keys of the author mode, by name.
enum class NamedKey { None, Space, Left, Right, Up, Down, Home, L, F5, Tab, T, S, M, Z, Plus, Minus, F, PageUp, PageDown };

// The mouse, which only the author mode asks for (enablePointer); its
// messages are of kind Other, so the engine's window procedure ignores them.
enum class PointerEvent { None, Press, Release, Move, Wheel };

struct WindowMessage {
  WindowMessageKind kind = WindowMessageKind::Other;
  int32_t key = 0;  // for KeyDown: kKeyReturn, kKeyEscape or another value
  NamedKey named = NamedKey::None;
  bool shift = false;
  bool control = false;
  PointerEvent pointer = PointerEvent::None;
  int32_t x = 0;  // the pointer in picture pixels
  int32_t y = 0;
  int32_t wheel = 0;  // notches away from the user are positive
};

class SdlDisplay {
 public:
  SdlDisplay() = default;
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // The window, visible from creation, with the picture's size. Failure is fatal.
  void createWindow(const DisplayFlags& flags);
  // Full screen when chosen, the renderer and the picture's texture, the
  // 32-bit check, a black first picture. Every failure is fatal.
  void initDisplay();
  // In full screen the cursor is hidden for the rest of the run.
  void hideCursor();
  // Shows one picture. `frame` is the 512 x 256 screen surface's pixels, or
  // nullptr to keep the frame shown last; `overlay`, when given, is drawn
  // over the picture.
  void present(const uint32_t* frame, const InfoOverlay* overlay);
  // Leaves full screen.
  void restoreDisplayMode();
  void destroyWindow();

  // Author mode: a window picture of another size (the frame at its top
  // left, unscaled), shown whole by presentPicture; mouse messages; titles.
  void setPictureSize(int32_t width, int32_t height);
  void presentPicture(const uint32_t* picture);
  void enablePointer() { pointer_ = true; }
  void setTitle(const std::string& title);

  // Removes one pending message; false when none is pending.
  bool nextMessage(WindowMessage& message);

  const PictureLayout& layout() const { return layout_; }

 private:
  DisplayFlags flags_;
  PictureLayout layout_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool pointer_ = false;
  bool shiftHeld_ = false;
};
