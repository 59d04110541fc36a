#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "boxes/procedural/twist_spans/twist_spans.h"
#include "script/box_contract.h"

// A lit, textured column in the middle of the output that turns, bulges and
// scrolls. Every screen row is a slice of the column whose radius at each
// angle comes from the height map; the slice is drawn as spans between
// samples 0.04 radians apart, back to front from both sides, and lit by
// smoothed normals of the height map. Pixels no span covers keep what the
// output held. Parameter: the 256 x 256 grayscale height-map file.
// Function 0: phase t. Function 1: read, unused. Function 2: switch.
// Input 0: 256 x 256 texture, texel for texel with the height map.
class VLM_BoxVoxelTwist : public ContractedBox<VLM_BoxVoxelTwist> {
 public:
  static constexpr BoxContract kContract{.switches = {2},
                                         .functions = {0, 1},
                                         .inputs = {0},
                                         .output = {.width = 512, .height = 256},
                                         .input0 = {.minPixels = int64_t{256} * 256},
                                         .functionRoles = "phase, unused, switch",
                                         .inputRoles = "256 x 256 texture",
                                         .parameters = "HEIGHT_MAP_FILE"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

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
  // Takes a 256 x 256 height map directly (tests; init loads it from the
  // parameter file) and rebuilds the tables.
  void useHeightMap(std::vector<uint8_t> heights);

  // One frame of the column over `out` (512 x 256, texture of 65 536
  // texels). render is what process draws, its rows by one tier of
  // drawTwistRows (the fastest unless told); renderPlain is the same frame
  // as the plain loop over sampleColumn and drawSpan, kept as its statement.
  void render(VLM_Surface& out, const uint32_t* texture, float t,
              twist_spans::DrawTwistRowsEntry rows = twist_spans::drawTwistRows) const;
  void renderPlain(VLM_Surface& out, const uint32_t* texture, float t) const;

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

  // What a frame's phase t fixes for every row.
  struct FrameShape {
    float s = 0.0f;  // vertical zoom and width, 0.4 .. 1.6
    float q = 0.0f;
    float p80 = 0.0f;
    float p200 = 0.0f;
    int32_t scroll = 0;
  };
  static FrameShape frameShape(float t);
  // Row i's width factor g, from the sine of its wave angle, and its
  // texture row ro.
  static double rowWaveAngle(const FrameShape& shape, int32_t i);
  static double rowWidth(const FrameShape& shape, double waveSine);
  static int32_t rowTexture(const FrameShape& shape, int32_t i);

  std::vector<float> cosine_;
  std::vector<float> normals_;  // x, y, z per texel, then one spare float
  std::vector<uint8_t> height_;
  std::vector<SweepAngle> left_;
  std::vector<SweepAngle> right_;
};
