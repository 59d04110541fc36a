/*
 * Checks the surface's drawing families (stretch, zoom, paste and center) against slow reference
 * loops that visit the whole target rectangle and skip pixels outside the destination. A case is
 * drawn twice, by the engine and by the reference, onto two surfaces that start with the same
 * random picture, and the results are compared pixel by pixel. Small tables of rules, centres and
 * zooms drive these comparisons through the engine* dispatchers. Further tests use fixed expected
 * values for channel arithmetic, weight clamping, rounding and placement, so an error shared by
 * engine and reference would still show there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/VLM_Surface.h"
#include "raster/pixel.h"
#include "support/busy_pictures.h"

namespace {

// ---------------------------------------------------------------------------
// Plain per-pixel reference: every destination pixel of the rectangle is
// visited and those outside the destination are skipped, with no clipping in
// advance. The engine's clipped loops must draw exactly the same pixels.

enum class Rule { Put, PutWeighted, Add, AddWeighted, SubWeighted, IncWeighted };

// Combines one source pixel with one destination pixel, channel by channel, so that no carry
// crosses into a neighbour. Put returns the whole source word untouched; the other rules build a
// result whose top byte is 0. A weight scales the source by weight / 256, rounded down, so even
// 255 darkens slightly: (255 * 255) >> 8 = 254. Callers must drop transparent source pixels
// beforehand, since this function treats 0 as plain black.
uint32_t referenceCombine(Rule rule, uint32_t d, uint32_t s, int32_t weight) {
  if (rule == Rule::Put) return s;
  const int32_t w = std::clamp(weight, 0, 255);
  // Put has already returned, which leaves Add as the one rule here that ignores the weight.
  const bool weighted = rule != Rule::Add;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
    int32_t sc = static_cast<int32_t>((s >> shift) & 0xFF);
    if (weighted) sc = (sc * w) >> 8;
    int32_t c = 0;
    switch (rule) {
      case Rule::PutWeighted: c = sc; break;
      case Rule::Add:
      case Rule::AddWeighted: c = std::min(dc + sc, 255); break;
      case Rule::SubWeighted: c = std::max(dc - sc, 0); break;
      case Rule::IncWeighted: c = std::max(dc, sc); break;
      case Rule::Put: break;
    }
    result |= static_cast<uint32_t>(c) << shift;
  }
  return result;
}

// Nearest-pixel stretch in 16.16 fixed point. The source position advances before the sample is
// taken, so the first pixel reads one step past sx0 and the last one reads close to sx1. The
// source corners are inclusive and the destination's right and bottom edges are exclusive. A
// mirrored source simply gives negative steps; an empty or inverted destination rectangle makes
// the loops run zero times.
void referenceStretch(VLM_Surface& dst, const VLM_Surface& src, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                      int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, Rule rule, int32_t weight) {
  // The substitute step of 1 only avoids a division by zero: with dx1 equal to dx0 the column loop
  // does not run at all.
  const int32_t stepX = dx1 == dx0 ? 1 : ((sx1 - sx0) * 65536) / (dx1 - dx0);
  const int32_t stepY = dy1 == dy0 ? 1 : ((sy1 - sy0) * 65536) / (dy1 - dy0);
  int32_t v = sy0 * 65536;
  for (int32_t y = dy0; y < dy1; ++y) {
    v += stepY;
    int32_t u = sx0 * 65536;
    for (int32_t x = dx0; x < dx1; ++x) {
      u += stepX;
      // The skip comes after the step has been added. Skipped pixels must still advance the source
      // position, or a picture cut at the left edge would start again from its first column.
      if (x < 0 || x >= dst.width || y < 0 || y >= dst.height) continue;
      const uint32_t s = src.pixels[(v >> 16) * src.width + (u >> 16)];
      // Transparency is decided on the unweighted source word. An opaque pixel that the weight
      // scales down to 0 is still drawn, which is how putWeighted at weight 0 paints black.
      if (s != 0) dst.at(x, y) = referenceCombine(rule, dst.at(x, y), s, weight);
    }
  }
}

// One source pixel to one destination pixel, without steps, so here the corner alone decides the
// placement.
void referencePaste(VLM_Surface& dst, const VLM_Surface& src, int32_t x0, int32_t y0, Rule rule, int32_t weight) {
  for (int32_t r = 0; r < src.height; ++r) {
    for (int32_t i = 0; i < src.width; ++i) {
      const int32_t x = x0 + i;
      const int32_t y = y0 + r;
      const uint32_t s = src.at(i, r);
      if (x >= 0 && x < dst.width && y >= 0 && y < dst.height && s != 0) {
        dst.at(x, y) = referenceCombine(rule, dst.at(x, y), s, weight);
      }
    }
  }
}

// The comparison with the far edges is strict. A rectangle starting exactly at dst.width is not
// reported as outside, but it draws nothing either, because its pixels fail the bounds test in the
// loops.
bool referenceOutside(const VLM_Surface& dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return (x0 < 0 && x1 < 0) || (x0 > dst.width && x1 > dst.width) || (y0 < 0 && y1 < 0) ||
         (y0 > dst.height && y1 > dst.height);
}

// Turns a centre and a zoom into a rectangle for referenceStretch. The corners are truncated
// toward zero, so a picture over the left or top edge can lose a column or row: 13 pixels at zoom
// 1 around 0 give -6.5 to 6.5, hence -6 to 6, which is 12 columns. A zero zoom gives an empty
// rectangle and a negative one an inverted rectangle; both draw nothing.
void referenceZoom(VLM_Surface& dst, const VLM_Surface& src, int32_t cx, int32_t cy, float zoom, Rule rule,
                   int32_t weight) {
  const double halfW = src.width * static_cast<double>(zoom) * 0.5;
  const double halfH = src.height * static_cast<double>(zoom) * 0.5;
  const auto dx0 = static_cast<int32_t>(cx - halfW);
  const auto dx1 = static_cast<int32_t>(cx + halfW);
  const auto dy0 = static_cast<int32_t>(cy - halfH);
  const auto dy1 = static_cast<int32_t>(cy + halfH);
  if (referenceOutside(dst, dx0, dy0, dx1, dy1)) return;
  // The source corners are inclusive, hence width - 1 and height - 1.
  referenceStretch(dst, src, 0, 0, src.width - 1, src.height - 1, dx0, dy0, dx1, dy1, rule, weight);
}

// The far corner serves the visibility test only; the paste then draws the source at full size
// from the truncated near corner. A width of 13 around 40 starts at trunc(33.5) = 33.
void referenceCenter(VLM_Surface& dst, const VLM_Surface& src, int32_t cx, int32_t cy, Rule rule, int32_t weight) {
  const auto x0 = static_cast<int32_t>(cx - src.width * 0.5);
  const auto x1 = static_cast<int32_t>(cx + src.width * 0.5);
  const auto y0 = static_cast<int32_t>(cy - src.height * 0.5);
  const auto y1 = static_cast<int32_t>(cy + src.height * 0.5);
  if (referenceOutside(dst, x0, y0, x1, y1)) return;
  referencePaste(dst, src, x0, y0, rule, weight);
}

// ---------------------------------------------------------------------------

// One sequence for the whole file: each picture continues where the last
// one stopped.
TestRandom pictureRandom(7u);
// Dropping the low eight bits leaves a 24-bit colour word with an empty top byte.
uint32_t nextWord() { return pictureRandom.next() >> 8; }

// Busy pixels with about one in four transparent.
void fillRandom(VLM_Surface& surface) {
  for (int64_t i = 0; i < surface.pixelCount(); ++i) {
    const uint32_t word = nextWord();
    // Any word kept here has at least one of its two low bits set, so it cannot turn into a
    // transparent 0 by chance.
    surface.pixels[i] = (word & 3u) == 0 ? 0u : (word & 0xFFFFFFu);
  }
}

void fillWith(VLM_Surface& surface, uint32_t value) { std::fill_n(surface.pixels, surface.pixelCount(), value); }

// Copies the pixels out, so that whole pictures can be compared with one ==.
std::vector<uint32_t> pixelsOf(const VLM_Surface& s) { return {s.pixels, s.pixels + s.pixelCount()}; }

// Every member of the family, driven with the same placement arguments, next
// to its reference.
struct Member {
  // Only for failure messages, where it follows the family's name, as in "zoom" and "putWeighted".
  const char* name;
  Rule rule;
  bool weighted;
};
const Member kStretchZoomMembers[] = {
    {"put", Rule::Put, false},          {"putWeighted", Rule::PutWeighted, true},
    {"add", Rule::Add, false},          {"addWeighted", Rule::AddWeighted, true},
    {"subWeighted", Rule::SubWeighted, true}, {"incWeighted", Rule::IncWeighted, true},
};
// subWeighted is left out because the paste and center families have no such member; the two
// dispatchers below fail the test if they are given that rule.
const Member kPasteCenterMembers[] = {
    {"put", Rule::Put, false},       {"putWeighted", Rule::PutWeighted, true}, {"add", Rule::Add, false},
    {"addWeighted", Rule::AddWeighted, true}, {"incWeighted", Rule::IncWeighted, true},
};

// Maps a rule to the member that implements it. The weight is dropped for put and add, so callers
// may pass any value with those rules.
void engineStretch(VLM_Surface& d, const VLM_Surface& s, Rule rule, int32_t sx0, int32_t sy0, int32_t sx1,
                   int32_t sy1, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, int32_t w) {
  switch (rule) {
    case Rule::Put: d.stretchPut(s, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1); break;
    case Rule::PutWeighted: d.stretchPutWeighted(s, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, w); break;
    case Rule::Add: d.stretchAdd(s, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1); break;
    case Rule::AddWeighted: d.stretchAddWeighted(s, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, w); break;
    case Rule::SubWeighted: d.stretchSubWeighted(s, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, w); break;
    case Rule::IncWeighted: d.stretchIncWeighted(s, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, w); break;
  }
}
void engineZoom(VLM_Surface& d, const VLM_Surface& s, Rule rule, int32_t cx, int32_t cy, float z, int32_t w) {
  switch (rule) {
    case Rule::Put: d.zoomPut(s, cx, cy, z); break;
    case Rule::PutWeighted: d.zoomPutWeighted(s, cx, cy, z, w); break;
    case Rule::Add: d.zoomAdd(s, cx, cy, z); break;
    case Rule::AddWeighted: d.zoomAddWeighted(s, cx, cy, z, w); break;
    case Rule::SubWeighted: d.zoomSubWeighted(s, cx, cy, z, w); break;
    case Rule::IncWeighted: d.zoomIncWeighted(s, cx, cy, z, w); break;
  }
}
void enginePaste(VLM_Surface& d, const VLM_Surface& s, Rule rule, int32_t x0, int32_t y0, int32_t w) {
  switch (rule) {
    case Rule::Put: d.pastePut(s, x0, y0); break;
    case Rule::PutWeighted: d.pastePutWeighted(s, x0, y0, w); break;
    case Rule::Add: d.pasteAdd(s, x0, y0); break;
    case Rule::AddWeighted: d.pasteAddWeighted(s, x0, y0, w); break;
    case Rule::IncWeighted: d.pasteIncWeighted(s, x0, y0, w); break;
    // FAIL() returns from the function, which works only because these dispatchers return void.
    case Rule::SubWeighted: FAIL() << "no pasteSubWeighted in the family";
  }
}
void engineCenter(VLM_Surface& d, const VLM_Surface& s, Rule rule, int32_t cx, int32_t cy, int32_t w) {
  switch (rule) {
    case Rule::Put: d.centerPut(s, cx, cy); break;
    case Rule::PutWeighted: d.centerPutWeighted(s, cx, cy, w); break;
    case Rule::Add: d.centerAdd(s, cx, cy); break;
    case Rule::AddWeighted: d.centerAddWeighted(s, cx, cy, w); break;
    case Rule::IncWeighted: d.centerIncWeighted(s, cx, cy, w); break;
    case Rule::SubWeighted: FAIL() << "no centerSubWeighted in the family";
  }
}

// Centres that put the source partly outside every edge and corner, fully
// outside each side, and inside.
const int32_t kCentres[][2] = {{0, 0},   {40, 0},  {79, 0},  {0, 25},  {79, 25}, {0, 59},   {40, 59},
                               {79, 59}, {40, 25}, {-3, 30}, {83, 30}, {40, -4}, {40, 64},  {-60, 25},
                               {150, 25}, {40, -70}, {40, 140}, {5, 55}, {78, 2}, {1, 1}};
// Covers shrinking, enlarging and the degenerate sizes. At 0.05 the 13 x 9 source shrinks to one
// pixel around (40, 25), from 39.675 to 40.325 across, and to an empty rectangle around (0, 0).
// Keep huge values out of this table: referenceZoom converts the corners to int32_t, which C++
// leaves undefined for values that do not fit.
const float kZooms[] = {1.0f, 0.5f, 0.37f, 1.7f, 2.0f, 3.3f, 6.1f, 0.0f, -1.5f, 0.05f};

TEST(BlitClippingTest, ZoomMembersMatchThePerPixelProcedureOnEveryEdge) {
  VLM_Surface source(13, 9);
  fillRandom(source);
  VLM_Surface destination(80, 60);
  VLM_Surface expected(80, 60);
  for (const Member& member : kStretchZoomMembers) {
    for (const auto& centre : kCentres) {
      for (const float zoom : kZooms) {
        fillRandom(destination);
        // Both surfaces must begin with the same picture, because the add, sub and inc rules read
        // what is already there.
        expected.copy(destination);
        const int32_t weight = member.weighted ? 173 : 0;
        engineZoom(destination, source, member.rule, centre[0], centre[1], zoom, weight);
        referenceZoom(expected, source, centre[0], centre[1], zoom, member.rule, weight);
        // ASSERT stops at the first mismatch, so the message names the one member, centre and zoom
        // that failed.
        ASSERT_EQ(pixelsOf(destination), pixelsOf(expected))
            << "zoom" << member.name << " at (" << centre[0] << ", " << centre[1] << ") zoom " << zoom;
      }
    }
  }
}

TEST(BlitClippingTest, CenterAndPasteMembersMatchThePerPixelProcedureOnEveryEdge) {
  VLM_Surface source(13, 9);
  fillRandom(source);
  VLM_Surface destination(80, 60);
  VLM_Surface expected(80, 60);
  for (const Member& member : kPasteCenterMembers) {
    for (const auto& centre : kCentres) {
      const int32_t weight = member.weighted ? 91 : 0;
      fillRandom(destination);
      expected.copy(destination);
      engineCenter(destination, source, member.rule, centre[0], centre[1], weight);
      referenceCenter(expected, source, centre[0], centre[1], member.rule, weight);
      ASSERT_EQ(pixelsOf(destination), pixelsOf(expected))
          << "center" << member.name << " at (" << centre[0] << ", " << centre[1] << ")";

      // Paste straight at the corner as well (no visibility test on that path).
      fillRandom(destination);
      expected.copy(destination);
      // Shifting the centre by (-6, -4) puts the 13 x 9 picture roughly around it. The corners
      // thus run from (0, 0) to (-6, -4) at the top left and up to (144, 21), wholly outside, on
      // the right.
      enginePaste(destination, source, member.rule, centre[0] - 6, centre[1] - 4, weight);
      referencePaste(expected, source, centre[0] - 6, centre[1] - 4, member.rule, weight);
      ASSERT_EQ(pixelsOf(destination), pixelsOf(expected))
          << "paste" << member.name << " at (" << centre[0] - 6 << ", " << centre[1] - 4 << ")";
    }
  }
}

TEST(BlitClippingTest, StretchOfSubRectanglesAndMirrorsMatchesThePerPixelProcedure) {
  VLM_Surface source(16, 12);
  fillRandom(source);
  VLM_Surface destination(40, 30);
  VLM_Surface expected(40, 30);
  struct Case {
    int32_t sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1;
  };
  // In the mirrored case the step is (0 - 15) * 65536 / 39 = -25206, so the first sample lies at
  // 983040 - 25206 = 957834, which is source column 14. The one-pixel case has a step of 0 and
  // keeps reading (4, 4).
  const Case cases[] = {
      {0, 0, 15, 11, -7, -5, 25, 20},   // shrunk onto a rectangle over the top-left corner
      {3, 2, 9, 7, 30, 22, 55, 41},     // enlarged over the bottom-right corner
      {15, 11, 0, 0, -3, 4, 36, 26},    // mirrored both ways
      {4, 4, 4, 4, 10, 10, 14, 14},     // one source pixel spread over a block
      {0, 0, 15, 11, 10, 10, 10, 20},   // empty destination columns
      {0, 0, 15, 11, 10, 20, 20, 5},    // inverted destination rows
      {2, 1, 14, 10, -100, -80, 140, 110},  // far larger than the destination
  };
  for (const Member& member : kStretchZoomMembers) {
    for (const Case& c : cases) {
      fillRandom(destination);
      expected.copy(destination);
      // The weight of 200 goes to all the rules; put and add ignore it.
      engineStretch(destination, source, member.rule, c.sx0, c.sy0, c.sx1, c.sy1, c.dx0, c.dy0, c.dx1, c.dy1, 200);
      referenceStretch(expected, source, c.sx0, c.sy0, c.sx1, c.sy1, c.dx0, c.dy0, c.dx1, c.dy1, member.rule, 200);
      ASSERT_EQ(pixelsOf(destination), pixelsOf(expected))
          << "stretch" << member.name << " onto (" << c.dx0 << ", " << c.dy0 << ")-(" << c.dx1 << ", " << c.dy1 << ")";
    }
  }
}

// One-pixel surfaces isolate the arithmetic from clipping and placement. For the weighted add,
// 0x80 * 128 >> 8 = 0x40, and 0x10 + 0x40 = 0x50 in each channel. For inc, the source FF 10 FF at
// 255 becomes FE 0F FE, and the larger of that and 80 FF 10 is FE FF FE.
TEST(BlitRulesTest, CombineEachChannelWithoutCarry) {
  struct Case {
    const char* fault;
    Rule rule;
    uint32_t destination, source;
    int32_t weight;
    uint32_t expected;
  };
  const Case cases[] = {
      {"put copies the whole word", Rule::Put, 0x123456, 0x0A0B0C, 0, 0x0A0B0C},
      {"weight 0 turns put black", Rule::PutWeighted, 0x123456, 0xFFFFFF, 0, 0x000000},
      {"weight 255 makes a channel one step darker", Rule::PutWeighted, 0, 0xFF8001, 255, 0xFE7F00},
      {"weight 128 halves, rounding down", Rule::PutWeighted, 0, 0xFF8003, 128, 0x7F4001},
      {"add of white saturates to white", Rule::Add, 0x102030, 0xFFFFFF, 0, 0xFFFFFF},
      {"add keeps channels apart", Rule::Add, 0x00FF01, 0x0001FF, 0, 0x00FFFF},
      {"weighted add", Rule::AddWeighted, 0x101010, 0x808080, 128, 0x505050},
      {"sub of white at 255 takes 254", Rule::SubWeighted, 0xFFFE10, 0xFFFFFF, 255, 0x010000},
      {"sub saturates at 0", Rule::SubWeighted, 0x050505, 0x808080, 255, 0x000000},
      {"inc keeps the larger channel", Rule::IncWeighted, 0x80FF10, 0xFF10FF, 255, 0xFEFFFE},
  };
  for (const Case& c : cases) {
    VLM_Surface source(1, 1);
    VLM_Surface destination(1, 1);
    source.pixels[0] = c.source;
    destination.pixels[0] = c.destination;
    switch (c.rule) {
      case Rule::Put: destination.pastePut(source, 0, 0); break;
      case Rule::PutWeighted: destination.pastePutWeighted(source, 0, 0, c.weight); break;
      case Rule::Add: destination.pasteAdd(source, 0, 0); break;
      case Rule::AddWeighted: destination.pasteAddWeighted(source, 0, 0, c.weight); break;
      // There is no paste member for this rule, so a stretch does the job: source rectangle (0,
      // 0)-(0, 0) has a step of 0, and destination (0, 0)-(1, 1) is one pixel.
      case Rule::SubWeighted: destination.stretchSubWeighted(source, 0, 0, 0, 0, 0, 0, 1, 1, c.weight); break;
      case Rule::IncWeighted: destination.pasteIncWeighted(source, 0, 0, c.weight); break;
    }
    EXPECT_EQ(destination.pixels[0], c.expected) << c.fault;
  }
}

TEST(BlitRulesTest, TransparentSourceLeavesEveryRuleUnchanged) {
  VLM_Surface source(4, 4);  // all 0
  VLM_Surface destination(8, 8);
  fillRandom(destination);
  const std::vector<uint32_t> before = pixelsOf(destination);
  // All the calls draw on the same destination. One comparison at the end is enough, since any
  // pixel changed on the way would have to be restored exactly to go unnoticed.
  for (const Member& member : kStretchZoomMembers) {
    engineZoom(destination, source, member.rule, 4, 4, 1.5f, 0);
    engineStretch(destination, source, member.rule, 0, 0, 3, 3, 0, 0, 8, 8, 255);
  }
  for (const Member& member : kPasteCenterMembers) {
    engineCenter(destination, source, member.rule, 4, 4, 0);
  }
  EXPECT_EQ(pixelsOf(destination), before);
}

TEST(BlitRulesTest, WeightsOutsideTheByteRangeAreClampedInEveryWeightedMember) {
  VLM_Surface source(6, 5);
  fillRandom(source);
  VLM_Surface clampedHigh(20, 20), at255(20, 20), clampedLow(20, 20), at0(20, 20);
  for (const Member& member : kStretchZoomMembers) {
    if (!member.weighted) continue;
    // Refilled for each member, because the one before has drawn on these surfaces. The plain
    // grey-blue ground leaves room for both adding and subtracting.
    for (VLM_Surface* s : {&clampedHigh, &at255, &clampedLow, &at0}) fillWith(*s, 0x406080);
    engineZoom(clampedHigh, source, member.rule, 10, 10, 1.3f, 1000);
    engineZoom(at255, source, member.rule, 10, 10, 1.3f, 255);
    engineZoom(clampedLow, source, member.rule, 10, 10, 1.3f, -7);
    engineZoom(at0, source, member.rule, 10, 10, 1.3f, 0);
    EXPECT_EQ(pixelsOf(clampedHigh), pixelsOf(at255)) << member.name;
    EXPECT_EQ(pixelsOf(clampedLow), pixelsOf(at0)) << member.name;
  }
  for (const Member& member : kPasteCenterMembers) {
    if (!member.weighted) continue;
    for (VLM_Surface* s : {&clampedHigh, &at255}) fillWith(*s, 0x406080);
    // 256 is the first value above the range; unclamped it would scale by exactly 1 instead of 255
    // / 256.
    engineCenter(clampedHigh, source, member.rule, 10, 10, 256);
    engineCenter(at255, source, member.rule, 10, 10, 255);
    EXPECT_EQ(pixelsOf(clampedHigh), pixelsOf(at255)) << member.name;
  }
}

// The horizontal step is 7 * 65536 / 8 = 57344, or 0.875. Added before sampling, it gives 0.875,
// 1.75, 2.625 and so on up to 7.0, which truncate to columns 0 to 7. Sampling before the step
// would repeat column 0 and lose column 7.
TEST(BlitPlacementTest, ZoomAddAtZoomOneCoversColumns96To103InSourceOrder) {
  VLM_Surface source(8, 2);
  for (int32_t i = 0; i < 8; ++i) {
    source.at(i, 0) = static_cast<uint32_t>(i + 1);
    // The second row uses another channel, so swapped or repeated rows cannot pass for correct
    // ones.
    source.at(i, 1) = static_cast<uint32_t>((i + 1) << 8);
  }
  VLM_Surface destination(200, 100);
  destination.zoomAdd(source, 100, 50, 1.0f);
  // Rows: trunc(50 - 1) = 49 .. trunc(50 + 1) - 1 = 50.
  for (int32_t x = 0; x < 200; ++x) {
    const bool covered = x >= 96 && x <= 103;
    EXPECT_EQ(destination.at(x, 49), covered ? static_cast<uint32_t>(x - 96 + 1) : 0u) << "column " << x;
    EXPECT_EQ(destination.at(x, 50), covered ? static_cast<uint32_t>((x - 96 + 1) << 8) : 0u) << "column " << x;
  }
  EXPECT_EQ(destination.at(100, 48), 0u);
  EXPECT_EQ(destination.at(100, 51), 0u);
}

TEST(BlitPlacementTest, CenterPutTruncatesTowardZero) {
  VLM_Surface source(5, 5);
  for (int32_t y = 0; y < 5; ++y) {
    // Values start at 0x101, so no source pixel is transparent and each one tells its own row and
    // column.
    for (int32_t x = 0; x < 5; ++x) source.at(x, y) = static_cast<uint32_t>(0x100 * (y + 1) + x + 1);
  }
  VLM_Surface destination(10, 10);
  // Rounding down instead of truncating would turn -1.5 into -2 and shift the picture by one pixel
  // both ways.
  destination.centerPut(source, 1, 1);
  // x0 = trunc(1 - 2.5) = -1: destination columns 0..3 get source columns 1..4.
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const uint32_t expected = (x <= 3 && y <= 3) ? source.at(x + 1, y + 1) : 0u;
      EXPECT_EQ(destination.at(x, y), expected) << x << ", " << y;
    }
  }
}

TEST(BlitPlacementTest, ZeroOrNegativeZoomAndFarAwaySourcesDrawNothing) {
  VLM_Surface source(6, 6);
  fillWith(source, 0xFFFFFF);
  VLM_Surface destination(30, 20);
  destination.zoomPut(source, 15, 10, 0.0f);
  destination.zoomPut(source, 15, 10, -2.0f);
  destination.zoomPut(source, -20, 10, 1.0f);
  destination.zoomPut(source, 60, 10, 1.0f);
  destination.zoomPut(source, 15, -20, 1.0f);
  destination.zoomPut(source, 15, 40, 1.0f);
  // The columns run from -7 to -1, so both ends are negative and the picture is outside on the
  // left. The next call does the same below the bottom edge, with rows 21 to 27 against a height
  // of 20.
  destination.centerPut(source, -4, 10);
  destination.centerPut(source, 15, 24);
  destination.zoomPut(source, 15, 10, 1e30f);  // rectangle beyond the integer range
  EXPECT_EQ(pixelsOf(destination), std::vector<uint32_t>(600, 0u));
}

TEST(BlitPlacementTest, SourceLargerThanTheDestinationIsClippedWithoutWrapAround) {
  VLM_Surface source(30, 30);
  // Consecutive numbers make each pixel unique, and starting at 1 keeps the first one opaque. A
  // row that ran over into the next would therefore show as a wrong value.
  for (int64_t i = 0; i < source.pixelCount(); ++i) source.pixels[i] = static_cast<uint32_t>(i + 1);
  VLM_Surface destination(10, 8);
  destination.pastePut(source, -7, -9);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(destination.at(x, y), source.at(x + 7, y + 9));
  }
}

TEST(BlitPlacementTest, StretchFromARectangleOutsideTheSourceReadsOnlyInsideIt) {
  // Callers are expected to stay inside the source; one that does not gets
  // the samples that exist and nothing is read beyond the source storage.
  VLM_Surface source(4, 4);
  fillWith(source, 0x010101);
  VLM_Surface destination(16, 16);
  // The step is 11 * 65536 / 12 = 60074, about 0.917. Destination column 0 samples at -3.08,
  // before the source; column 6 samples at 2.42, inside it; column 11 samples just under 7, past
  // the last column 3. The rows behave alike.
  destination.stretchAdd(source, -4, -4, 7, 7, 0, 0, 12, 12);
  EXPECT_EQ(destination.at(0, 0), 0u);
  EXPECT_EQ(destination.at(6, 6), 0x010101u);
  EXPECT_EQ(destination.at(11, 11), 0u);
}

}  // namespace
