// The blit family: one surface drawn onto another under one of four rules.
//
// Every member reduces to one of two loops, stretchBlit (16.16 stepping) and
// pasteBlit (unscaled), instantiated per rule. The loops clip their bounds to
// the destination in advance; the drawn result is exactly that of visiting
// every destination pixel of the rectangle and skipping those outside, as the
// reference version in the tests does.

#include <algorithm>
#include <type_traits>

#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "raster/pixel.h"
#include "raster/weighted_add_span/weighted_add_span.h"

namespace {

constexpr uint32_t kRedBlueMask = kRedMask | kBlueMask;

// An intensity above 1 reaches the weighted members as a weight above 255;
// the rules are defined for 0..255 only, so every weighted member clamps.
int32_t clampWeight(int32_t weight) { return std::clamp(weight, 0, 255); }

// Each channel v becomes (v * weight) >> 8. Red and blue share one multiply:
// with weight <= 255 neither product reaches the other's field.
inline uint32_t weighPixel(uint32_t pixel, uint32_t weight) {
  const uint32_t redBlue = (((pixel & kRedBlueMask) * weight) >> 8) & kRedBlueMask;
  const uint32_t green = (((pixel & kGreenMask) * weight) >> 8) & kGreenMask;
  return redBlue | green;
}

inline uint32_t maxPixels(uint32_t a, uint32_t b) {
  return std::max(a & kRedMask, b & kRedMask) | std::max(a & kGreenMask, b & kGreenMask) |
         std::max(a & kBlueMask, b & kBlueMask);
}

// The combination rules. `source` is never 0 when a rule is applied.
struct PutRule {
  uint32_t operator()(uint32_t, uint32_t source) const { return source; }
};
struct PutWeightedRule {
  uint32_t weight;
  uint32_t operator()(uint32_t, uint32_t source) const { return weighPixel(source, weight); }
};
struct AddRule {
  uint32_t operator()(uint32_t destination, uint32_t source) const { return addPixelsSaturated(destination, source); }
};
struct AddWeightedRule {
  uint32_t weight;
  uint32_t operator()(uint32_t destination, uint32_t source) const {
    return addPixelsSaturated(destination, weighPixel(source, weight));
  }
};
struct SubWeightedRule {
  uint32_t weight;
  uint32_t operator()(uint32_t destination, uint32_t source) const {
    return subPixelsSaturated(destination, weighPixel(source, weight));
  }
};
struct IncWeightedRule {
  uint32_t weight;
  uint32_t operator()(uint32_t destination, uint32_t source) const {
    return maxPixels(destination, weighPixel(source, weight));
  }
};

PutWeightedRule putWeighted(int32_t weight) { return {static_cast<uint32_t>(clampWeight(weight))}; }
AddWeightedRule addWeighted(int32_t weight) { return {static_cast<uint32_t>(clampWeight(weight))}; }
SubWeightedRule subWeighted(int32_t weight) { return {static_cast<uint32_t>(clampWeight(weight))}; }
IncWeightedRule incWeighted(int32_t weight) { return {static_cast<uint32_t>(clampWeight(weight))}; }

// ((s1 - s0) << 16) / (d1 - d0) in 32-bit arithmetic, truncating toward zero;
// 1 for an empty span. The one quotient that does not fit (INT32_MIN / -1,
// only for spans that wrapped around) wraps instead of trapping.
int32_t stretchStep(int32_t s0, int32_t s1, int32_t d0, int32_t d1) {
  const int32_t numerator = wrapShiftLeft(wrapSub(s1, s0), kFixed16Shift);
  const int32_t denominator = wrapSub(d1, d0);
  if (denominator == 0) return 1;
  if (denominator == -1) return wrapNeg(numerator);
  return numerator / denominator;
}

// start + count * step with 32-bit wrap-around: the position after `count`
// steps, whatever count is.
int32_t advance(int32_t start, int64_t count, int32_t step) {
  return wrapAdd(start, wrapMul(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(count))), step));
}

template <class Rule>
void stretchBlit(VLM_Surface& destination, const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1,
                 int32_t sy1, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, Rule rule) {
  if (dx1 <= dx0 || dy1 <= dy0 || source.pixels == nullptr || destination.pixels == nullptr) return;
  const int32_t stepX = stretchStep(sx0, sx1, dx0, dx1);
  const int32_t stepY = stretchStep(sy0, sy1, dy0, dy1);
  const int64_t xBegin = std::max<int64_t>(dx0, 0);
  const int64_t xEnd = std::min<int64_t>(dx1, destination.width);
  const int64_t yBegin = std::max<int64_t>(dy0, 0);
  const int64_t yEnd = std::min<int64_t>(dy1, destination.height);
  if (xBegin >= xEnd || yBegin >= yEnd) return;

  // The positions advance once per destination pixel, clipped or not, and
  // before each sample: the first visible column has taken
  // (xBegin - dx0 + 1) steps.
  const Fixed16 uFirst = advance(intToFixed16(sx0), xBegin - dx0 + 1, stepX);
  Fixed16 v = advance(intToFixed16(sy0), yBegin - dy0 + 1, stepY);

  // When the first and last column of the visible span sample inside the
  // source (the usual case: the Zoom members pass the whole source), every
  // column between does too and the inner loop needs no guard. Otherwise
  // (a source rectangle reaching outside its surface) each sample is checked,
  // so nothing outside the source is ever read.
  const int64_t uFirstExact = static_cast<int64_t>(intToFixed16(sx0)) + (xBegin - dx0 + 1) * int64_t{stepX};
  const int64_t uLastExact = uFirstExact + (xEnd - 1 - xBegin) * int64_t{stepX};
  const int64_t uLimit = std::min<int64_t>(static_cast<int64_t>(source.width) << kFixed16Shift, INT32_MAX);
  const bool columnsInside = uFirstExact == uFirst && uFirstExact >= 0 && uFirstExact < uLimit &&
                             uLastExact >= 0 && uLastExact < uLimit;

  // The sprites' rule has a faster form (the particle boxes draw thousands
  // of small sprites a frame), looked up once per blit.
  [[maybe_unused]] weighted_add_span::AddWeightedSpanEntry addSpan = nullptr;
  if constexpr (std::is_same_v<Rule, AddWeightedRule>) addSpan = weighted_add_span::addWeightedSpanTier();
  const uint32_t sourceWidth = static_cast<uint32_t>(source.width);
  const uint32_t sourceHeight = static_cast<uint32_t>(source.height);
  for (int64_t y = yBegin; y < yEnd; ++y, v = wrapAdd(v, stepY)) {
    const int32_t row = fixed16ToInt(v);
    if (static_cast<uint32_t>(row) >= sourceHeight) continue;
    const uint32_t* sourceRow = source.pixels + static_cast<int64_t>(row) * source.width;
    uint32_t* destinationRow = destination.pixels + y * destination.width;
    Fixed16 u = uFirst;
    if constexpr (std::is_same_v<Rule, AddWeightedRule>) {
      if (columnsInside) {
        addSpan(sourceRow, uFirst, stepX, destinationRow + xBegin, static_cast<int32_t>(xEnd - xBegin), rule.weight);
        continue;
      }
    }
    if (columnsInside) {
      for (int64_t x = xBegin; x < xEnd; ++x, u = wrapAdd(u, stepX)) {
        const uint32_t pixel = sourceRow[u >> kFixed16Shift];
        if (pixel != 0) destinationRow[x] = rule(destinationRow[x], pixel);
      }
    } else {
      for (int64_t x = xBegin; x < xEnd; ++x, u = wrapAdd(u, stepX)) {
        const int32_t column = fixed16ToInt(u);
        if (static_cast<uint32_t>(column) >= sourceWidth) continue;
        const uint32_t pixel = sourceRow[column];
        if (pixel != 0) destinationRow[x] = rule(destinationRow[x], pixel);
      }
    }
  }
}

template <class Rule>
void pasteBlit(VLM_Surface& destination, const VLM_Surface& source, int32_t x0, int32_t y0, Rule rule) {
  if (source.pixels == nullptr || destination.pixels == nullptr) return;
  const int64_t columnBegin = std::max<int64_t>(0, -int64_t{x0});
  const int64_t columnEnd = std::min<int64_t>(source.width, int64_t{destination.width} - x0);
  const int64_t rowBegin = std::max<int64_t>(0, -int64_t{y0});
  const int64_t rowEnd = std::min<int64_t>(source.height, int64_t{destination.height} - y0);
  if (columnBegin >= columnEnd || rowBegin >= rowEnd) return;
  for (int64_t r = rowBegin; r < rowEnd; ++r) {
    const uint32_t* sourceRow = source.pixels + r * source.width;
    uint32_t* destinationRow = destination.pixels + (y0 + r) * destination.width;
    for (int64_t i = columnBegin; i < columnEnd; ++i) {
      const uint32_t pixel = sourceRow[i];
      if (pixel != 0) destinationRow[x0 + i] = rule(destinationRow[x0 + i], pixel);
    }
  }
}

// A rectangle lying wholly on one side of the destination draws nothing;
// the edges W and H themselves still count as inside here.
bool outsideDestination(const VLM_Surface& destination, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return (x0 < 0 && x1 < 0) || (x0 > destination.width && x1 > destination.width) || (y0 < 0 && y1 < 0) ||
         (y0 > destination.height && y1 > destination.height);
}

template <class Rule>
void zoomBlit(VLM_Surface& destination, const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, Rule rule) {
  // Size times zoom first, then halved, all in double precision.
  const double halfW = static_cast<double>(source.width) * static_cast<double>(zoom) * 0.5;
  const double halfH = static_cast<double>(source.height) * static_cast<double>(zoom) * 0.5;
  const int32_t dx0 = truncateToInt32(cx - halfW);
  const int32_t dx1 = truncateToInt32(cx + halfW);
  const int32_t dy0 = truncateToInt32(cy - halfH);
  const int32_t dy1 = truncateToInt32(cy + halfH);
  if (outsideDestination(destination, dx0, dy0, dx1, dy1)) return;
  stretchBlit(destination, source, 0, 0, source.width - 1, source.height - 1, dx0, dy0, dx1, dy1, rule);
}

template <class Rule>
void centerBlit(VLM_Surface& destination, const VLM_Surface& source, int32_t cx, int32_t cy, Rule rule) {
  // Truncation toward zero: a 5-wide source at cx = 1 starts at -1, not -2.
  const int32_t x0 = truncateToInt32(cx - source.width * 0.5);
  const int32_t x1 = truncateToInt32(cx + source.width * 0.5);
  const int32_t y0 = truncateToInt32(cy - source.height * 0.5);
  const int32_t y1 = truncateToInt32(cy + source.height * 0.5);
  if (outsideDestination(destination, x0, y0, x1, y1)) return;
  pasteBlit(destination, source, x0, y0, rule);
}

}  // namespace

void VLM_Surface::stretchPut(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                             int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1) {
  stretchBlit(*this, source, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, PutRule{});
}
void VLM_Surface::stretchPutWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                                     int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight) {
  stretchBlit(*this, source, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, putWeighted(weight));
}
void VLM_Surface::stretchAdd(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                             int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1) {
  stretchBlit(*this, source, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, AddRule{});
}
void VLM_Surface::stretchAddWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                                     int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight) {
  stretchBlit(*this, source, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, addWeighted(weight));
}
void VLM_Surface::stretchSubWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                                     int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight) {
  stretchBlit(*this, source, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, subWeighted(weight));
}
void VLM_Surface::stretchIncWeighted(const VLM_Surface& source, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                                     int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, int32_t weight) {
  stretchBlit(*this, source, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, incWeighted(weight));
}

void VLM_Surface::zoomPut(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom) {
  zoomBlit(*this, source, cx, cy, zoom, PutRule{});
}
void VLM_Surface::zoomPutWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight) {
  zoomBlit(*this, source, cx, cy, zoom, putWeighted(weight));
}
void VLM_Surface::zoomAdd(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom) {
  zoomBlit(*this, source, cx, cy, zoom, AddRule{});
}
void VLM_Surface::zoomAddWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight) {
  zoomBlit(*this, source, cx, cy, zoom, addWeighted(weight));
}
void VLM_Surface::zoomSubWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight) {
  zoomBlit(*this, source, cx, cy, zoom, subWeighted(weight));
}
void VLM_Surface::zoomIncWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, float zoom, int32_t weight) {
  zoomBlit(*this, source, cx, cy, zoom, incWeighted(weight));
}

void VLM_Surface::pastePut(const VLM_Surface& source, int32_t x0, int32_t y0) {
  pasteBlit(*this, source, x0, y0, PutRule{});
}
void VLM_Surface::pastePutWeighted(const VLM_Surface& source, int32_t x0, int32_t y0, int32_t weight) {
  pasteBlit(*this, source, x0, y0, putWeighted(weight));
}
void VLM_Surface::pasteAdd(const VLM_Surface& source, int32_t x0, int32_t y0) {
  pasteBlit(*this, source, x0, y0, AddRule{});
}
void VLM_Surface::pasteAddWeighted(const VLM_Surface& source, int32_t x0, int32_t y0, int32_t weight) {
  pasteBlit(*this, source, x0, y0, addWeighted(weight));
}
void VLM_Surface::pasteIncWeighted(const VLM_Surface& source, int32_t x0, int32_t y0, int32_t weight) {
  pasteBlit(*this, source, x0, y0, incWeighted(weight));
}

void VLM_Surface::centerPut(const VLM_Surface& source, int32_t cx, int32_t cy) {
  centerBlit(*this, source, cx, cy, PutRule{});
}
void VLM_Surface::centerPutWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, int32_t weight) {
  centerBlit(*this, source, cx, cy, putWeighted(weight));
}
void VLM_Surface::centerAdd(const VLM_Surface& source, int32_t cx, int32_t cy) {
  centerBlit(*this, source, cx, cy, AddRule{});
}
void VLM_Surface::centerAddWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, int32_t weight) {
  centerBlit(*this, source, cx, cy, addWeighted(weight));
}
void VLM_Surface::centerIncWeighted(const VLM_Surface& source, int32_t cx, int32_t cy, int32_t weight) {
  centerBlit(*this, source, cx, cy, incWeighted(weight));
}
