/*
 * Shows pictures through an SDL window, renderer and streaming texture, and translates SDL events
 * into WindowMessage values. createWindow has to run before initDisplay, which builds the renderer
 * and texture on that window. The texture holds the whole unscaled picture: the present calls
 * update parts or all of it, then draw it scaled into the window. layout_ gives the texture's size
 * and the frame's place in it, so the two have to change together.
 */
#include "platform/sdl/SdlDisplay.h"

#include <SDL.h>

#include <vector>

#include "base/messages.h"
#include "platform/info_overlay.h"

SdlDisplay::~SdlDisplay() { destroyWindow(); }

void SdlDisplay::createWindow(const DisplayFlags& flags) {
  flags_ = flags;
  layout_ = pictureLayoutFor(flags);
  // The window sits at the desktop's top-left corner, as the engine always placed it.
  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  int width = layout_.width;
  int height = layout_.height;
  if (flags_.fullScreen != 0) {
    // Already the desktop's size: without a window manager to obey the
    // full-screen request, the window must cover the screen by itself.
    windowFlags |= SDL_WINDOW_BORDERLESS;
    SDL_DisplayMode desktop{};
    // If the desktop's size cannot be read, the window keeps the picture's size from the layout.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      width = desktop.w;
      height = desktop.h;
    }
  }
  window_ = SDL_CreateWindow(kWindowTitle, 0, 0, width, height, windowFlags);
  if (window_ == nullptr) fatalError(kNoDisplayMessage);
  SDL_RaiseWindow(window_);
}

void SdlDisplay::initDisplay() {
  if (flags_.fullScreen != 0 && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    fatalError(kNoFullScreenMessage);
  }
  // The texture belongs to this renderer and the renderer to the window, which fixes the order of
  // creation here and of destruction in destroyWindow.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) fatalError(kNoCooperativeLevelMessage);
  // The frame's words are 0x00RRGGBB, which is this texture format: no conversion.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, layout_.width,
                               layout_.height);
  if (texture_ == nullptr) fatalError(kNoDisplaySurfaceMessage);
  Uint32 textureFormat = 0;
  SDL_QueryTexture(texture_, &textureFormat, nullptr, nullptr, nullptr);
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
  // Both ends must use four bytes a pixel: the texture because rows are passed as 32-bit words,
  // the window because a 32-bit desktop is demanded.
  if (SDL_BYTESPERPIXEL(textureFormat) != 4 || SDL_BYTESPERPIXEL(windowFormat) != 4) {
    fatalError(kNeed32BitDesktopMessage);
  }
  // Black bars and a black first picture; the bars are never written again.
  const std::vector<uint32_t> black(static_cast<size_t>(layout_.width) * layout_.height, 0);
  // The pitch is in bytes, not pixels: a picture 640 wide has rows of 2560 bytes.
  SDL_UpdateTexture(texture_, nullptr, black.data(), layout_.width * 4);
  // Two null arguments redraw the texture as it is, here the black picture.
  present(nullptr, nullptr);
}

void SdlDisplay::hideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void SdlDisplay::present(const uint32_t* frame, const InfoOverlay* overlay) {
  // Without a renderer, before initDisplay or after destroyWindow, there is nothing to draw on and
  // the call does nothing.
  if (renderer_ == nullptr) return;
  if (frame != nullptr) {
    // Only the frame's rectangle is replaced; the rest of the texture keeps its pixels.
    const SDL_Rect place{layout_.frameX, layout_.frameY, kFrameWidth, kFrameHeight};
    SDL_UpdateTexture(texture_, &place, frame, kFrameWidth * 4);
  }
  if (overlay != nullptr) {
    // The texts are copied into the texture after the frame, so they cover it. They stay there
    // until something else is written over them, even if the next call passes no overlay.
    for (const OverlayText* text : {&overlay->rate(), &overlay->position()}) {
      if (!text->visible) continue;
      const SDL_Rect place{text->x, text->y, text->width, text->height};
      SDL_UpdateTexture(texture_, &place, text->pixels.data(), text->width * 4);
    }
  }
  int outputWidth = 0;
  int outputHeight = 0;
  // Asked anew for each picture, since the output can differ from the layout in full screen or
  // after a size change.
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const ScaledRect fit = fitPicture(outputWidth, outputHeight, layout_.width, layout_.height);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing to black paints whatever part of the output the fitted rectangle leaves free.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::setPictureSize(int32_t width, int32_t height) {
  if (window_ == nullptr || renderer_ == nullptr || (width == layout_.width && height == layout_.height)) return;
  // The new texture is made before the old one is released, so texture_ and layout_ still match if
  // creation fails and fatalError throws.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture == nullptr) fatalError("impossible de poser le CreateSurface!!\n");
  SDL_DestroyTexture(texture_);
  texture_ = texture;
  // The offsets become zero, which puts later frames at the top left. The new texture has no
  // defined content yet, so a whole picture should follow through presentPicture.
  layout_ = PictureLayout{width, height, 0, 0};
  SDL_SetWindowSize(window_, width, height);
}

void SdlDisplay::presentPicture(const uint32_t* picture) {
  if (renderer_ == nullptr) return;
  // A null rectangle means the whole texture, so the picture must hold layout_.width times
  // layout_.height words without gaps between rows.
  SDL_UpdateTexture(texture_, nullptr, picture, layout_.width * 4);
  present(nullptr, nullptr);
}

void SdlDisplay::setTitle(const std::string& title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlDisplay::restoreDisplayMode() {
  if (window_ != nullptr && flags_.fullScreen != 0) SDL_SetWindowFullscreen(window_, 0);
}

// Releases in the reverse order of creation. Clearing the pointers lets the destructor call this
// again after an explicit call, and makes the other methods that test them do nothing.
void SdlDisplay::destroyWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

namespace {

NamedKey namedKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE: return NamedKey::Space;
    case SDLK_LEFT: return NamedKey::Left;
    case SDLK_RIGHT: return NamedKey::Right;
    case SDLK_UP: return NamedKey::Up;
    case SDLK_DOWN: return NamedKey::Down;
    case SDLK_HOME: return NamedKey::Home;
    case SDLK_l: return NamedKey::L;
    case SDLK_F5: return NamedKey::F5;
    case SDLK_TAB: return NamedKey::Tab;
    case SDLK_t: return NamedKey::T;
    case SDLK_s: return NamedKey::S;
    case SDLK_m: return NamedKey::M;
    case SDLK_z: return NamedKey::Z;
    // SDL key codes name the key without Shift, so the "=" key also counts as Plus, whether or not
    // Shift is held.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return NamedKey::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return NamedKey::Minus;
    case SDLK_f: return NamedKey::F;
    case SDLK_PAGEUP: return NamedKey::PageUp;
    case SDLK_PAGEDOWN: return NamedKey::PageDown;
    default: return NamedKey::None;
  }
}

}  // namespace

// Takes one SDL event per call. Events of no interest still return true, with kind Other, so a
// caller can loop until false without stopping early.
bool SdlDisplay::nextMessage(WindowMessage& message) {
  SDL_Event event;
  if (SDL_PollEvent(&event) == 0) return false;
  message = WindowMessage{};
  switch (event.type) {
    case SDL_QUIT:
      message.kind = WindowMessageKind::CloseRequest;
      break;
    case SDL_WINDOWEVENT:
      // Closing the window may arrive as this event, as SDL_QUIT or as both, so a caller can see
      // two close requests.
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) message.kind = WindowMessageKind::CloseRequest;
      break;
    case SDL_KEYDOWN: {
      message.kind = WindowMessageKind::KeyDown;
      const SDL_Keycode key = event.key.keysym.sym;
      if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        message.key = kKeyReturn;
      } else if (key == SDLK_ESCAPE) {
        message.key = kKeyEscape;
      } else {
        // The extra bit moves other keys out of the way: Space, 0x20, becomes 0x10020.
        message.key = static_cast<int32_t>(key & 0x7FFFFFFF) | 0x10000;  // never one of the two above
      }
      message.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
      // Held Shift as of this event, for the mouse events queued after it
      // (SDL_GetModState would tell the state after the whole queue).
      shiftHeld_ = message.shift || key == SDLK_LSHIFT || key == SDLK_RSHIFT;
      message.control = (event.key.keysym.mod & KMOD_CTRL) != 0;
      message.named = namedKey(key);
      break;
    }
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_LSHIFT || event.key.keysym.sym == SDLK_RSHIFT) shiftHeld_ = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Other buttons, or a pointer that was not enabled, leave an empty message of kind Other.
      if (pointer_ && event.button.button == SDL_BUTTON_LEFT) {
        message.pointer = event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Press : PointerEvent::Release;
        message.x = event.button.x;
        message.y = event.button.y;
        message.shift = shiftHeld_;
      }
      break;
    case SDL_MOUSEMOTION:
      if (pointer_) {
        message.pointer = PointerEvent::Move;
        message.x = event.motion.x;
        message.y = event.motion.y;
      }
      break;
    case SDL_MOUSEWHEEL:
      if (pointer_) {
        message.pointer = PointerEvent::Wheel;
        // A flipped wheel reports the opposite sign; negating it turns -1 back into 1 for a notch
        // away from the user.
        message.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        // This is the mouse's latest known position, not one recorded with the wheel event.
        SDL_GetMouseState(&message.x, &message.y);
      }
      break;
    default:
      break;
  }
  return true;
}
