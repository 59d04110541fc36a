/*
 * Creates surfaces, keeps their memory within a common budget and applies whole-surface
 * operations. create leads to allocate or to an image reader according to its text.
 * allSurfaceBytes is shared by all surfaces and counts owned storage only, so whatever resizes or
 * releases storage_ must adjust it. The operations go through `pixels`, so on a view they change
 * the source's pixels.
 */
#include "raster/VLM_Surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "base/number_fields.h"
#include "raster/pixel.h"
#include "raster/pixel_loops/pixel_loops.h"

namespace {
constexpr int32_t kMaxCreatedSide = 2048;
int64_t allSurfaceBytes = 0;
int64_t surfaceBudget = kSurfaceBudgetBytes;
}  // namespace

// A view has empty storage_ and therefore subtracts 0.
VLM_Surface::~VLM_Surface() { allSurfaceBytes -= static_cast<int64_t>(storage_.size() * sizeof(uint32_t)); }

int64_t VLM_Surface::bytesInUse() { return allSurfaceBytes; }

void VLM_Surface::setBudget(int64_t bytes) { surfaceBudget = bytes; }

bool VLM_Surface::budgetAllows(int64_t pixels) const {
  const int64_t owned = static_cast<int64_t>(storage_.size() * sizeof(uint32_t));
  // Bounding `pixels` by a quarter of the budget first keeps the multiplication by 4 from
  // overflowing. The default budget admits 134,217,728 pixels in all.
  return pixels >= 0 && pixels <= surfaceBudget / 4 &&
         allSurfaceBytes - owned + pixels * static_cast<int64_t>(sizeof(uint32_t)) <= surfaceBudget;
}

void VLM_Surface::create(const std::string& description) {
  size_t at = 0;
  while (at < description.size() && description[at] == ' ') ++at;  // blanks only, not tabs
  if (at < description.size() && description[at] == '"') {
    // The closing quote must be the text's last character: the name is what
    // lies between the opening quote and that last character.
    const std::string fileName =
        description.size() >= at + 2 ? description.substr(at + 1, description.size() - at - 2) : std::string();
    if (checking() && (description.size() < at + 2 || description.back() != '"')) {
      explainFailure("the closing quote must be the line's last character (the name is read up to it)");
    }
    loadImage(fileName);
    return;
  }
  int32_t w = 0;
  int32_t h = 0;
  NumberFields size(description, at);
  if (!size.read(w) || !size.read(h) || w <= 0 || h <= 0 || w > kMaxCreatedSide ||
      h > kMaxCreatedSide) {
    explainFailure("a surface is a file name in double quotes, or a width and a height from 1 to 2048");
    fatalError(kBadSurfaceSizeMessage);
  }
  allocate(w, h);
}

void VLM_Surface::allocate(int32_t w, int32_t h) {
  const int64_t count = static_cast<int64_t>(w) * h;
  // Checked before the old storage goes; budgetAllows already counts that storage as returned.
  if (!budgetAllows(count)) fatalError(kOutOfMemoryMessage);
  allSurfaceBytes -= static_cast<int64_t>(storage_.size() * sizeof(uint32_t));
  // The old block is given up before the new one is requested, so the two need not exist together.
  // Should assign throw, the surface is left empty and the byte count still matches.
  storage_.clear();
  storage_.shrink_to_fit();
  width = 0;
  height = 0;
  pixels = nullptr;
  storage_.assign(static_cast<size_t>(count), 0u);
  allSurfaceBytes += count * static_cast<int64_t>(sizeof(uint32_t));
  width = w;
  height = h;
  pixels = storage_.data();
}

// The rows are not checked, so they must lie within `source`. `source` must be another surface and
// must keep its storage while the view is in use, because only a pointer is kept. With a 512-wide
// source, firstRow 2 starts 1024 words in.
void VLM_Surface::setView(const VLM_Surface& source, int32_t firstRow, int32_t rows) {
  allSurfaceBytes -= static_cast<int64_t>(storage_.size() * sizeof(uint32_t));
  storage_.clear();
  storage_.shrink_to_fit();
  width = source.width;
  height = rows;
  pixels = source.pixels + static_cast<int64_t>(firstRow) * source.width;
}

int32_t VLM_Surface::loadImage(const std::string& fileName) {
  const int32_t status = !fileName.empty() && fileName.back() == 'p' ? loadBmp(fileName) : loadJpeg(fileName);
  if (status != 0) fatalError(formatMessage(kCannotLoadFileFormat, fileName.c_str()));
  return status;
}

int32_t VLM_Surface::clear() {
  if (pixels != nullptr) std::fill_n(pixels, pixelCount(), 0u);
  return 0;
}

void VLM_Surface::copy(const VLM_Surface& source) {
  if (pixels == nullptr || source.pixels == nullptr || source.pixels == pixels) return;
  // Widths are ignored here: a 4 x 2 source copied to a 2 x 4 surface spreads its first row over
  // rows 0 and 1.
  if (source.pixelCount() >= pixelCount()) {
    std::memcpy(pixels, source.pixels, static_cast<size_t>(pixelCount()) * sizeof(uint32_t));
    return;
  }
  // A smaller source: copy the rectangle both surfaces share.
  const int32_t w = std::min(width, source.width);
  const int32_t h = std::min(height, source.height);
  // A 100 x 50 source on a 512 x 256 surface replaces 100 words in each of 50 rows; the rest keeps
  // its content.
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(&at(0, y), source.pixels + static_cast<int64_t>(y) * source.width, static_cast<size_t>(w) * sizeof(uint32_t));
  }
}

// The factor is passed on unclamped, unlike the levels below.
void VLM_Surface::fade(int32_t factor) { pixel_loops::fade(pixels, pixelCount(), factor); }

void VLM_Surface::invert() { pixel_loops::invert(pixels, pixelCount()); }

// Levels outside 0..255 are clamped.
void VLM_Surface::subLevel(int32_t level) { pixel_loops::subLevel(pixels, pixelCount(), clampChannel(level)); }

void VLM_Surface::addLevel(int32_t level) { pixel_loops::addLevel(pixels, pixelCount(), clampChannel(level)); }
