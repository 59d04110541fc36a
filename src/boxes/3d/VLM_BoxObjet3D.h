#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boxes/3d/Mesh3D.h"
#include "boxes/3d/glow_lines/glow_lines.h"
#include "boxes/3d/triangle_fill/triangle_fill.h"
#include "script/box_contract.h"

// Shows an LWO2 object seen from a camera that flies around it: glowing
// wireframe (mode 0), flat faces in false colours (mode 1) or faces textured
// with an environment map from input 0 (any other mode), optionally followed
// by a radial blur around the projected origin.
// Functions 0-2: eye point; 3-5: target point; 6 and 7: switches.
// Input 0: the 256 x 256 environment map. Out: the 512 x 256 frame.
// Parameters: "FILE [MODE [BLUR]]".
class VLM_BoxObjet3D : public ContractedBox<VLM_BoxObjet3D> {
 public:
  static constexpr BoxContract kContract{.switches = {6, 7},
                                         .functions = {0, 1, 2, 3, 4, 5},
                                         .inputs = {0},
                                         .output = {.width = 512, .height = 256},
                                         .functionRoles = "eye x, eye y, eye z, target x, target y, target z, switch, switch",
                                         .inputRoles = "256 x 256 environment map",
                                         .parameters = "OBJECT_FILE [MODE [BLUR]]"};
  // The shared last view direction.
  static constexpr ReplayFacts kReplay{.keepsState = true, .stateFromPixels = false, .overwritesOutput = false};

  static constexpr int32_t kWireframe = 0;
  static constexpr int32_t kFlat = 1;

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  void advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  int32_t mode() const { return mode_; }
  bool blurOn() const { return blur_ == 1; }
  const Mesh3D& mesh() const { return mesh_; }
  // Projected object origin of the last frame drawn.
  ScreenCentre centre() const { return centre_; }

 private:
  // The view direction of this frame, kept for frames whose eye and target
  // coincide.
  Vec3 updateLastView(const FunctionArgs& functions);
  // Lists the face's edges not yet listed in this frame (wireframe mode).
  void drawWireFace(int32_t face);
  void drawEdge(int32_t slot, int32_t from, int32_t to);
  void buildEdgeTable();
  void buildFaceTables();
  bool pointInFrontAndInsideBand(int32_t point) const;
  bool inFrontAndInsideBand(int32_t face) const;
  bool faceDrawable(int32_t face, const Vec3& eye) const;
  void drawSolidFaces(VLM_Surface& out, const VLM_Surface& texture, const Vec3& eye);
  void fillFace(VLM_Surface& out, int32_t face, int32_t& listed);

  Mesh3D mesh_;
  int32_t mode_ = kWireframe;
  int32_t blur_ = 0;
  ScreenCentre centre_;

  // "Edge already drawn this frame" for the wireframe mode without a table
  // of N x N flags: each of the 3T triangle edges names its undirected edge,
  // and an edge counts as drawn when its stamp equals the current frame's.
  std::vector<int32_t> edgeOfSlot_;
  std::vector<uint32_t> edgeDrawnStamp_;
  uint32_t frameStamp_ = 0;
  // The frame's glow lines, one per edge at most, drawn as one list.
  std::vector<glow_lines::GlowLine> lines_;
  int32_t lineCount_ = 0;

  // Flat and textured modes. Only the faces that pass the depth, guard-band
  // and back-face tests are sorted, by the same depth keys: with distinct
  // keys they end up in the order the whole mesh's sort gives them. Sized
  // once; the mesh's own order and depth keys are filled only when two
  // drawn faces share a key and the whole mesh must be sorted.
  std::vector<Vec3> centroids_;
  std::vector<uint8_t> pointUsable_;
  std::vector<uint8_t> drawable_;
  std::vector<uint32_t> drawnKeys_;
  std::vector<int32_t> drawnFaces_;
  std::vector<uint32_t> scratchKeys_;
  std::vector<int32_t> scratchFaces_;
  // Textured mode: the faces of the frame in painting order, handed to the
  // filler as one list.
  std::vector<TexturedCorners> texturedList_;
};
