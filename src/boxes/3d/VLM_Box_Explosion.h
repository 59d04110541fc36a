#pragma once

#include <cstdint>
#include <vector>

#include "boxes/3d/Mesh3D.h"
#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "script/box_contract.h"

// Shatters its input image into 400 textured triangles that fly toward the
// viewer and tumble, fast near the image centre and hardly at the corners.
// The blast happens on the first frame with both switches on and is never
// repeated. Function 0: clock; functions 1 and 2: switches.
// Input 0: the 512 x 256 image (cut at the blast, the texture in every
// frame). Out: the 512 x 256 frame. No parameters.
class VLM_Box_Explosion : public ContractedBox<VLM_Box_Explosion> {
 public:
  // The start positions and the texture stride assume the 512 x 256 frame.
  static constexpr BoxContract kContract{.switches = {1, 2},
                                         .functions = {0},
                                         .inputs = {0},
                                         .output = {.width = 512, .height = 256},
                                         .input0 = {.width = 512, .height = 256},
                                         .functionRoles = "clock, switch, switch",
                                         .inputRoles = "512 x 256 picture"};
  // The blast reads the input's size, not its pixels; the pieces' order carries from frame to frame.
  static constexpr ReplayFacts kReplay{.keepsState = true, .stateFromPixels = false, .overwritesOutput = false};

  static constexpr int32_t kColumns = 40;
  static constexpr int32_t kRows = 10;
  static constexpr int32_t kPieces = kColumns * kRows;

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  bool started() const { return started_; }
  float blastTime() const { return blastTime_; }
  const std::vector<Vec3>& acceleration() const { return acceleration_; }
  const std::vector<Vec3>& startPosition() const { return startPosition_; }
  // Piece numbers from the nearest to the farthest in the last frame drawn;
  // the pieces are painted from its end to its start.
  const std::vector<int32_t>& paintOrder() const { return order_; }

 private:
  struct ImageCorner {
    float u, v;
  };

  void blast(const VLM_Surface& image, float clock);
  void placePieces(float tau);
  bool takeOrderByAcceleration();
  bool takeProjectedPiece(int32_t piece, TexturedCorners& triangle) const;

  bool started_ = false;
  float blastTime_ = 0.0f;

  // Per piece (corner arrays hold three entries per piece), allocated at
  // the blast.
  std::vector<ImageCorner> imageCorners_;
  std::vector<Vec3> startPosition_;
  std::vector<Vec3> localCorners_;
  std::vector<Vec3> spin_;
  std::vector<Vec3> acceleration_;
  // The turned corners' screen positions, entry [(2 * corner + axis) *
  // kPieces + piece], and whether the piece is drawn.
  std::vector<float> screenLanes_;
  std::vector<uint8_t> drawable_;
  // The local corners cut to whole pixels, as every frame turns them, and
  // the frame's positions, one array per corner and axis (entry
  // [(3 * corner + axis) * kPieces + piece], resp. [axis * kPieces +
  // piece]), as piece_turning takes them.
  std::vector<float> wholeLanes_;
  std::vector<float> positionLanes_;
  // The frame's three angles of every piece as doubles, and their cosines
  // and sines (rounded to floats, as the matrix uses them), taken for all
  // pieces at once; entry [axis * kPieces + piece].
  std::vector<double> angleValues_;
  std::vector<float> angleCosines_;
  std::vector<float> angleSines_;
  std::vector<float> depthKeys_;
  std::vector<int32_t> order_;
  // The pieces by ascending z acceleration, and room for their keys in
  // that order.
  std::vector<int32_t> byAcceleration_;
  std::vector<float> keysByAcceleration_;
  // The pieces of the frame that are drawn, farthest first.
  std::vector<TexturedCorners> visible_;
};
