#pragma once
// The engine's only image type: width x height pixel words 0x00RRGGBB,
// row-major, pixel (x, y) at x + y * width, row 0 at the top.

#include <cstdint>
#include <string>
#include <vector>

// Images with more pixels are refused as unreadable rather than allocated.
constexpr int64_t kMaxLoadedPixels = 64 * 1024 * 1024;

class VLM_Surface {
 public:
  int32_t width = 0;
  int32_t height = 0;
  // Points into `storage`, or into another surface's pixels for a view.
  uint32_t* pixels = nullptr;

  VLM_Surface() = default;
  VLM_Surface(int32_t w, int32_t h) { allocate(w, h); }
  virtual ~VLM_Surface() = default;
  VLM_Surface(const VLM_Surface&) = delete;
  VLM_Surface& operator=(const VLM_Surface&) = delete;

  // Sets the surface up from "W H" (1..2048 each) or from a quoted image
  // file name; failures are fatal.
  void create(const std::string& description);

  // Owns fresh storage of w x h words, cleared to 0.
  void allocate(int32_t w, int32_t h);
  // Makes this surface a view of rows [firstRow, firstRow + rows) of `source`:
  // it shares the source's pixels and owns nothing.
  void setView(const VLM_Surface& source, int32_t firstRow, int32_t rows);

  int64_t pixelCount() const { return static_cast<int64_t>(width) * height; }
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

 private:
  std::vector<uint32_t> storage_;
};
