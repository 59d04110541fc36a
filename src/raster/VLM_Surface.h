#pragma once
// The engine's only image type: width x height pixel words 0x00RRGGBB,
// row-major, pixel (x, y) at x + y * width, row 0 at the top.

#include <cstdint>
#include <string>
#include <vector>

// The screen surface every frame is drawn into and presented from.
constexpr int32_t kScreenWidth = 512;
constexpr int32_t kScreenHeight = 256;

// Images with more pixels are refused as unreadable rather than allocated.
constexpr int64_t kMaxLoadedPixels = 64 * 1024 * 1024;

// The pixels of all surfaces alive at once may take at most this many bytes
// (32 surfaces of 2048 x 2048): a demo that asks for more stops with
// kOutOfMemoryMessage instead of running the machine out of memory.
constexpr int64_t kSurfaceBudgetBytes = int64_t{512} * 1024 * 1024;

class VLM_Surface {
 public:
  int32_t width = 0;
  int32_t height = 0;
  // Points into `storage`, or into another surface's pixels for a view.
  uint32_t* pixels = nullptr;

  VLM_Surface() = default;
  VLM_Surface(int32_t w, int32_t h) { allocate(w, h); }
  virtual ~VLM_Surface();
  VLM_Surface(const VLM_Surface&) = delete;
  VLM_Surface& operator=(const VLM_Surface&) = delete;

  // Sets the surface up from "W H" (1..2048 each) or from a quoted image
  // file name; failures are fatal.
  void create(const std::string& description);

  // Owns fresh storage of w x h words, cleared to 0. Beyond the budget of
  // all surfaces it is fatal: kOutOfMemoryMessage.
  void allocate(int32_t w, int32_t h);

  // Bytes of pixels that all surfaces own together, and their ceiling
  // (kSurfaceBudgetBytes unless a test or harness sets a smaller one).
  static int64_t bytesInUse();
  static void setBudget(int64_t bytes);
  // True when `pixels` more pixels fit in the budget (with what this
  // surface owns now given back).
  bool budgetAllows(int64_t pixels) const;
  // Makes this surface a view of rows [firstRow, firstRow + rows) of `source`:
  // it shares the source's pixels and owns nothing.
  void setView(const VLM_Surface& source, int32_t firstRow, int32_t rows);

  int64_t pixelCount() const { return static_cast<int64_t>(width) * height; }
  // True when `count` words from `first` lie partly or wholly in this
  // surface's pixels: a loop that reads them while it writes this surface
  // must then keep the order of its reads and writes.
  bool sharesPixelsWith(const uint32_t* first, int64_t count) const {
    const auto begin = reinterpret_cast<uintptr_t>(pixels);
    const auto end = begin + static_cast<uintptr_t>(pixelCount()) * sizeof(uint32_t);
    const auto otherBegin = reinterpret_cast<uintptr_t>(first);
    const auto otherEnd = otherBegin + static_cast<uintptr_t>(count) * sizeof(uint32_t);
    return otherBegin < end && begin < otherEnd;
  }
  bool hasSize(int32_t w, int32_t h) const { return pixels != nullptr && width == w && height == h; }
  uint32_t& at(int32_t x, int32_t y) { return pixels[x + static_cast<int64_t>(y) * width]; }
  uint32_t at(int32_t x, int32_t y) const { return pixels[x + static_cast<int64_t>(y) * width]; }

  // Image readers. loadImage picks the BMP reader for names ending in a
  // lower-case "p" and the JPEG reader otherwise; a failure is fatal.
  int32_t loadImage(const std::string& fileName);
  // 0 success, 1 unreadable, 2 not a BMP, 3 not 24 bits, 4 width not a
  // multiple of 4, 5 compressed (also 1 for a file too short for its pixels).
  int32_t loadBmp(const std::string& fileName);
  // 0 success, 1 file missing. Undecodable data ends the process (exit 1).
  int32_t loadJpeg(const std::string& fileName);

  // Whole-surface operations.
  int32_t clear();
  // Copies the source's first pixels in index order; when the source holds
  // fewer pixels than this surface, only those are copied.
  void copy(const VLM_Surface& source);
  void fade(int32_t factor);
  void invert();
  void subLevel(int32_t level);
  void addLevel(int32_t level);

  // Blit family (blits.cpp): draws `source` onto this surface. Source words
  // of 0 are transparent. Rules: put (copy), add (saturating add), sub
  // (saturating subtract), inc (per-channel maximum). Weighted members first
  // darken each source channel to (v * weight) >> 8; a weight outside 0..255
  // is clamped to that range. Nothing outside either surface is touched.
  // Stretch: source pixels (sx0, sy0)..(sx1, sy1) inclusive onto destination
  // columns dx0..dx1 - 1 and rows dy0..dy1 - 1, 16.16 stepping.
  void stretchPut(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0,
                  int32_t dy0, int32_t dx1, int32_t dy1);
  void stretchPutWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0,
                          int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight);
  void stretchAdd(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0,
                  int32_t dy0, int32_t dx1, int32_t dy1);
  void stretchAddWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0,
                          int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight);
  void stretchSubWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0,
                          int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight);
  void stretchIncWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0,
                          int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight);
  // Zoom: the whole source scaled by `zoom`, centred on (cx, cy).
  void zoomPut(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom);
  void zoomPutWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight);
  void zoomAdd(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom);
  void zoomAddWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight);
  void zoomSubWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight);
  void zoomIncWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight);
  // Paste: the whole source unscaled, top-left pixel at (x0, y0).
  void pastePut(const VLM_Surface& source, int32_t x0, int32_t y0);
  void pastePutWeighted(const VLM_Surface& source, int32_t x0, int32_t y0, int32_t weight);
  void pasteAdd(const VLM_Surface& source, int32_t x0, int32_t y0);
  void pasteAddWeighted(const VLM_Surface& source, int32_t x0, int32_t y0, int32_t weight);
  void pasteIncWeighted(const VLM_Surface& source, int32_t x0, int32_t y0, int32_t weight);
  // Center: the whole source unscaled, centred on (cx, cy).
  void centerPut(const VLM_Surface& source, int32_t cx, int32_t cy);
  void centerPutWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, int32_t weight);
  void centerAdd(const VLM_Surface& source, int32_t cx, int32_t cy);
  void centerAddWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, int32_t weight);
  void centerIncWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, int32_t weight);

  // Light streaks radiating from (cx, cy), in place (radial_blur.cpp).
  // Works on the 512 x 256 frame grid; any other size is left unchanged.
  void radialBlur(int32_t cx, int32_t cy);

 private:
  std::vector<uint32_t> storage_;
};
