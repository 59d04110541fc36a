#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "script/VLM_Box.h"

// A lit, textured column in the middle of the output that turns, bulges and
// scrolls. Every screen row is a slice of the column whose radius at each
// angle comes from the height map; the slice is drawn as spans between
// samples 0.04 radians apart, back to front from both sides, and lit by
// smoothed normals of the height map. Pixels no span covers keep what the
// output held. Parameter: the 256 x 256 grayscale height-map file.
// Function 0: phase t. Function 1: read, unused. Function 2: switch.
// Input 0: 256 x 256 texture, texel for texel with the height map.
class VLM_BoxVoxelTwist : public VLM_Box {
 public:
  static constexpr int32_t kMapSize = 256;
  static constexpr int32_t kCosineEntries = 65536;

  // One point of a slice: its column, its light (256 shows the texel
  // unchanged), its texture column and the offset of its texture row.
  struct Sample {
    int32_t x = 0;
    int32_t light = 0;
    int32_t u = 0;
    int32_t rowBase = 0;
  };
  // An angle of a sweep with everything about it that does not depend on
  // the row, worked out once.
  struct SweepAngle {
    float phi = 0.0f;
    float cosine = 0.0f;   // table cosine of phi
    int32_t uOffset = 0;   // texture column before the scroll
    float lightCos = 0.0f; // table cosine and sine of phi - pi/2
    float lightSin = 0.0f;
  };

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // The tables from the current height map (all zero before init loads one).
  void buildTables();

  // Index into the cosine table for angle a: one table period is 6.383
  // radians, and a negative index wraps through the mask.
  static int32_t cosineIndex(double a);
  float cosineEntry(int32_t index) const { return cosine_[static_cast<size_t>(index)]; }
  const float* normalAt(int32_t index) const { return &normals_[static_cast<size_t>(index) * 3]; }
  const std::vector<SweepAngle>& leftSweep() const { return left_; }
  const std::vector<SweepAngle>& rightSweep() const { return right_; }

  SweepAngle sweepAngle(float phi) const;
  Sample sampleColumn(const SweepAngle& angle, int32_t i, double g, int32_t ro, int32_t scroll) const;
  // Fills columns min(A.x, B.x) .. max(A.x, B.x) - 1 of row i (the caller
  // guarantees a 512 x 256 output, a 65 536-texel texture and x in 0..511).
  static void drawSpan(VLM_Surface& out, const uint32_t* texture, int32_t i, const Sample& a, const Sample& b);

 private:
  void buildNormals();

  std::vector<float> cosine_;
  std::vector<float> normals_;  // x, y, z per texel
  std::vector<uint8_t> height_;
  std::vector<SweepAngle> left_;
  std::vector<SweepAngle> right_;
};
