// X11 helper for the engine's end-to-end tests, for what xdotool cannot do:
//
//   velmor-xtool close NAME         asks every window named NAME to close
//                                   (WM_DELETE_WINDOW, as a window manager's
//                                   close button does); exit 1 if none
//   velmor-xtool capture FILE.png [X Y W H]
//                                   saves the screen (or a part) as a PNG
//   velmor-xtool exists NAME        exit 0 if a window named NAME exists
//   velmor-xtool geometry NAME      prints "X Y W H" of that window on the screen
//   velmor-xtool pixel X Y          prints the screen pixel as RRGGBB (hex)
//   velmor-xtool readtext X Y N     reads N characters of the engine's overlay
//                                   (its own font at scale 2) at screen (X, Y)
//   velmor-xtool title NAME         prints the title of the window named NAME
//   velmor-xtool findtext X Y W H TEXT
//                                   exit 0 if TEXT (UTF-8) stands in the author
//                                   overlay's font (scale 1, any ink on black)
//                                   somewhere in that part of the screen
//
// A NAME that ends in "*" names every window whose title begins with the
// rest (the author mode's title changes with every frame).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap_font.h"
#include "platform/info_overlay.h"
#include "raster/VLM_Surface.h"
#include "raster/png_file.h"

namespace {

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::string titleOf(Display* display, Window window) {
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
          Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
    if (!title.empty()) return title;
  }
  char* windowName = nullptr;
  if (XFetchName(display, window, &windowName) != 0 && windowName != nullptr) {
    title = windowName;
    XFree(windowName);
  }
  return title;
}

bool titleMatches(const std::string& title, const std::string& name) {
  if (!name.empty() && name.back() == '*') return title.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0;
  return title == name;
}

void findNamed(Display* display, Window window, const std::string& name, std::vector<Window>& found) {
  if (titleMatches(titleOf(display, window), name)) found.push_back(window);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) findNamed(display, children[i], name, found);
  if (children != nullptr) XFree(children);
}

int closeWindows(Display* display, const std::string& name) {
  std::vector<Window> found;
  findNamed(display, DefaultRootWindow(display), name, found);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (Window window : found) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  }
  XFlush(display);
  return found.empty() ? 1 : 0;
}

int geometry(Display* display, const std::string& name) {
  std::vector<Window> found;
  findNamed(display, DefaultRootWindow(display), name, found);
  if (found.empty()) return 1;
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, found.front(), &attributes);
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, found.front(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
  std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
  return 0;
}

unsigned channelOf(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0u;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

int pixelAt(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  std::printf("%02X%02X%02X\n", channelOf(pixel, image->red_mask), channelOf(pixel, image->green_mask),
              channelOf(pixel, image->blue_mask));
  XDestroyImage(image);
  return 0;
}

// Each character cell is kGlyphAdvance * scale wide; its dots start one
// scaled dot below the text's top. A dot is lit when the pixel is cyan.
int readText(Display* display, int x, int y, int count) {
  const int cell = kGlyphAdvance * kOverlayScale;
  const int height = (kGlyphHeight + 2) * kOverlayScale;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(cell * count),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  std::string text;
  const std::string candidates = " []-.0123456789";
  for (int index = 0; index < count; ++index) {
    char best = '?';
    int bestScore = -1;
    for (char candidate : candidates) {
      int score = 0;
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
          const int px = index * cell + column * kOverlayScale;
          const int py = kOverlayScale + row * kOverlayScale;
          const unsigned long pixel = XGetPixel(image, px, py);
          const bool lit = channelOf(pixel, image->blue_mask) > 128 && channelOf(pixel, image->red_mask) < 128;
          score += lit == glyphDot(candidate, column, row) ? 1 : 0;
        }
      }
      if (score > bestScore) {
        bestScore = score;
        best = candidate;
      }
    }
    text += best;
  }
  XDestroyImage(image);
  std::printf("%s\n", text.c_str());
  return 0;
}

// Every dot of every glyph, and the blank columns between them, must match:
// lit where the glyph has a dot, black elsewhere.
int findText(Display* display, int x, int y, int width, int height, const std::string& text) {
  std::vector<char32_t> glyphs;
  for (size_t at = 0; at < text.size();) glyphs.push_back(nextCodePoint(text, at));
  const int textWidth = static_cast<int>(glyphs.size()) * kGlyphAdvance;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  auto lit = [image](int px, int py) {
    const unsigned long pixel = XGetPixel(image, px, py);
    return channelOf(pixel, image->red_mask) + channelOf(pixel, image->green_mask) + channelOf(pixel, image->blue_mask) >
           96;
  };
  bool found = false;
  for (int top = 0; !found && top + kGlyphHeight <= height; ++top) {
    for (int left = 0; !found && left + textWidth <= width; ++left) {
      bool same = true;
      for (int column = 0; same && column < textWidth - 1; ++column) {
        const char32_t glyph = glyphs[static_cast<size_t>(column / kGlyphAdvance)];
        for (int row = 0; same && row < kGlyphHeight; ++row) {
          same = lit(left + column, top + row) == glyphDot(glyph, column % kGlyphAdvance, row);
        }
      }
      found = same;
    }
  }
  XDestroyImage(image);
  return found ? 0 : 1;
}

int capture(Display* display, const std::string& fileName, int x, int y, int width, int height) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  if (width <= 0 || height <= 0) {
    x = 0;
    y = 0;
    width = attributes.width;
    height = attributes.height;
  }
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
  if (image == nullptr) return 1;
  VLM_Surface surface(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      surface.at(column, row) = (channelOf(pixel, image->red_mask) << 16) |
                                (channelOf(pixel, image->green_mask) << 8) | channelOf(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return writeSurfacePng(fileName, surface) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velmor-xtool close NAME | exists NAME | capture FILE.png [X Y W H]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "velmor-xtool: no display\n");
    return 2;
  }
  const std::string command = argv[1];
  int result = 2;
  if (command == "close") {
    result = closeWindows(display, argv[2]);
  } else if (command == "exists") {
    std::vector<Window> found;
    findNamed(display, DefaultRootWindow(display), argv[2], found);
    result = found.empty() ? 1 : 0;
  } else if (command == "geometry") {
    result = geometry(display, argv[2]);
  } else if (command == "title" && argc == 3) {
    std::vector<Window> found;
    findNamed(display, DefaultRootWindow(display), argv[2], found);
    result = found.empty() ? 1 : 0;
    if (!found.empty()) std::printf("%s\n", titleOf(display, found.front()).c_str());
  } else if (command == "pixel" && argc >= 4) {
    result = pixelAt(display, std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (command == "readtext" && argc >= 5) {
    result = readText(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  } else if (command == "findtext" && argc >= 7) {
    result = findText(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  } else if (command == "capture") {
    int box[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && 3 + i < argc; ++i) box[i] = std::atoi(argv[3 + i]);
    result = capture(display, argv[2], box[0], box[1], box[2], box[3]);
  }
  XCloseDisplay(display);
  return result;
}
