/*
 * Bends a picture by working out, for each node of a grid, which texel it shows and how bright it
 * is; the block drawer then fills the pixels between nodes. The constructor stores what depends on
 * node position alone, computeRipple combines that with the frame's phase, amount and scale in
 * grid_, and process draws grid_ right after. computeRipplePlain fills the same grid_ without
 * tables, so a change to either formula has to be made in both.
 */
#include "boxes/procedural/VLM_BoxDeformation.h"

#include <cmath>

#include "boxes/procedural/node_blocks/node_blocks.h"
#include "math/correctly_rounded.h"
#include "script/box_contract.h"

namespace {

// Node offsets from the ripple centre, in units of 26 node steps, rounded to
// single precision as the nodes use them.
double offsetOfColumn(int32_t j) { return static_cast<float>((j - 32.5) / 26.0); }
double offsetOfRow(int32_t i) { return static_cast<float>((i - 16.5) / 26.0); }

}  // namespace

// Multiplying by 256 is exact in binary, so the stored offsets equal the products that
// computeRipplePlain forms per node.
VLM_BoxDeformation::VLM_BoxDeformation() {
  for (int32_t j = 0; j < NodeGrid::kColumns; ++j) {
    for (int32_t i = 0; i < NodeGrid::kRows; ++i) {
      const double lx = offsetOfColumn(j);
      const double ly = offsetOfRow(i);
      const double rr = std::sqrt(lx * lx + ly * ly);
      const int32_t at = NodeGrid::index(j, i);
      unitX_[at] = rr > 0.0 ? lx / rr : 0.0;
      unitY_[at] = rr > 0.0 ? ly / rr : 0.0;
      offsetX256_[at] = 256.0 * lx;
      offsetY256_[at] = 256.0 * ly;
      // Only the first of each set of mirrored nodes stores a radius. Column 64 later reads group
      // column 65 - 64 = 1, while column 0 has no partner.
      if (j < kHalfColumns && i < kHalfRows) radius7_[j * kHalfRows + i] = 7.0 * rr;
    }
  }
}

void VLM_BoxDeformation::computeRipple(float phase, float amt, float scale) {
  // Truncation makes the push grow in whole steps: an amt of 0.5 gives 12.5, so 12. From 0 up to
  // just below 0.04 it gives 0, and then only the brightness ripples.
  const double amplitude = truncateToInt32(25.0 * amt);
  const double mix = static_cast<float>(1.0 - amt);
  // One cosine and one sine per mirrored group instead of per node.
  for (int32_t group = 0; group < kHalfColumns * kHalfRows; ++group) {
    const double ang = radius7_[group] + phase;
    wave_[group] = amplitude * correctly_rounded::cos(ang);
    const double crest = correctly_rounded::sin(ang) * 0.5 + 0.52;
    // The crest factor runs from 0.02 to 1.02 and stays positive, so squaring cannot turn a trough
    // into a second crest. At amt 1 the result spans 10 to 26634; at amt 0 it is 256.
    brightness_[group] = truncateToInt32((crest * crest * 100.0 * amt + mix) * 256.0);
  }
  for (int32_t j = 0; j < NodeGrid::kColumns; ++j) {
    const int32_t groupColumn = mirroredColumn(j) * kHalfRows;
    for (int32_t i = 0; i < NodeGrid::kRows; ++i) {
      const int32_t group = groupColumn + mirroredRow(i);
      const int32_t at = NodeGrid::index(j, i);
      const double wave = wave_[group];
      // Mirrored nodes share a wave but keep their own unit vector, so they are pushed in opposite
      // directions. At amt 0 and scale 1, column 0 has offset -320 and lands on texel -118.4 + 130
      // = 11.6, stored times 65536.
      grid_.u[at] = lowWordOfTruncation(((unitX_[at] * wave + offsetX256_[at]) * scale * 0.37 + 130.0) * 65536.0);
      grid_.v[at] = lowWordOfTruncation(((unitY_[at] * wave + offsetY256_[at]) * scale * 0.74 + 128.0) * 65536.0);
      grid_.brightness[at] = brightness_[group];
    }
  }
}

void VLM_BoxDeformation::computeRipplePlain(float phase, float amt, float scale) {
  const double amplitude = truncateToInt32(25.0 * amt);
  const double mix = static_cast<float>(1.0 - amt);
  for (int32_t i = 0; i < NodeGrid::kRows; ++i) {
    // The ripple centre lies between nodes (near pixel (260, 132)), so no
    // node sits on it and the radius below is never 0.
    const double ly = static_cast<float>((i - 16.5) / 26.0);
    for (int32_t j = 0; j < NodeGrid::kColumns; ++j) {
      const double lx = static_cast<float>((j - 32.5) / 26.0);
      const double rr = std::sqrt(lx * lx + ly * ly);
      const double ux = rr > 0.0 ? lx / rr : 0.0;
      const double uy = rr > 0.0 ? ly / rr : 0.0;
      const double ang = 7.0 * rr + phase;
      const double wave = amplitude * correctly_rounded::cos(ang);
      const Fixed16 u = lowWordOfTruncation(((ux * wave + 256.0 * lx) * scale * 0.37 + 130.0) * 65536.0);
      const Fixed16 v = lowWordOfTruncation(((uy * wave + 256.0 * ly) * scale * 0.74 + 128.0) * 65536.0);
      const double crest = correctly_rounded::sin(ang) * 0.5 + 0.52;
      const Fixed8 brightness = truncateToInt32((crest * crest * 100.0 * amt + mix) * 256.0);
      grid_.set(j, i, u, v, brightness);
    }
  }
}

void VLM_BoxDeformation::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const float scale = valueOf(functions, 2);
  const float amt = valueOf(functions, 1);
  const float phase = valueOf(functions, 0);
  computeRipple(phase, amt, scale);
  node_blocks::drawNodeGrid<WideTextureShading>(grid_, inputs[0]->pixels, out);
}
