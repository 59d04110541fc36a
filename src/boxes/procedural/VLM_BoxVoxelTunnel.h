#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "boxes/procedural/tunnel_landscape/tunnel_landscape.h"
#include "script/box_contract.h"

// A voxel landscape bent into a tunnel: the height map and the colour
// texture scroll towards the viewer, are rendered column by column into an
// unwrapped work image (rows are depths, columns are angles) and the work
// image is wrapped around the centre of the output through a polar table.
// Parameter: the 512 x 512 grayscale height-map file.
// Function 0: phase t. Functions 1 and 2: switches. Input 0: colour
// texture of at least 512 x 512 pixels. Output: 512 x 256, fully written.
class VLM_BoxVoxelTunnel : public ContractedBox<VLM_BoxVoxelTunnel> {
 public:
  static constexpr BoxContract kContract{.switches = {1, 2},
                                         .functions = {0},
                                         .inputs = {0},
                                         .output = {.width = 512, .height = 256},
                                         .input0 = {.minPixels = int64_t{512} * 512},
                                         .functionRoles = "phase, switch, switch",
                                         .inputRoles = "512 x 512 texture",
                                         .parameters = "HEIGHT_MAP_FILE"};
  // Its work image is made from its texture; it covers the frame only once init has built its tables
  // (overwritesOutput).
  static constexpr ReplayFacts kReplay{.keepsState = true, .stateFromPixels = true, .overwritesOutput = true};

  // The work image and the landscape rows, as the kernel draws them.
  static constexpr int32_t kMapSize = tunnel_landscape::kMapSize;
  static constexpr int32_t kWidth = tunnel_landscape::kWidth;
  static constexpr int32_t kHeight = tunnel_landscape::kHeight;
  static constexpr int32_t kFirstRow = tunnel_landscape::kFirstRow;
  static constexpr int32_t kLastRow = tunnel_landscape::kLastRow;
  static constexpr int32_t kClearedRows = tunnel_landscape::kClearedRows;

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  void advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  // False when init could not build the tables: process then draws nothing.
  bool ready() const { return !polar_.empty(); }
  bool overwritesOutput(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) const override {
    return ready() && VLM_Box::overwritesOutput(out, functions, inputs);
  }

  // Work-image index shown at output pixel k, as row * 512 + column.
  int32_t polarEntry(int32_t k) const {
    const int32_t stored = polar_[static_cast<size_t>(k)];
    return (stored % kHeight) * kWidth + stored / kHeight;
  }
  // Height-map row offset (a multiple of 512) shown by landscape row r.
  int32_t depthEntry(int32_t r) const { return depth_[static_cast<size_t>(r)]; }
  uint32_t workPixel(int32_t column, int32_t row) const {
    return work_[static_cast<size_t>(column) * kHeight + static_cast<size_t>(row)];
  }

  // The tables alone, without a height map (init builds them after loading).
  void buildTables();
  // Takes a 512 x 512 height map directly (tests; init loads it from the
  // parameter file) and rebuilds the tables.
  void useHeightMap(std::vector<uint8_t> heights);

  // One frame into `out` (512 x 256) from a texture of 512 x 512 texels:
  // render is what process draws, its landscape by one tier of
  // drawTunnelLandscape (the fastest unless told); renderPlain is the same
  // frame as the plain loops, kept as their statement.
  void render(VLM_Surface& out, const uint32_t* texture, float t,
              tunnel_landscape::DrawTunnelLandscapeEntry landscape = tunnel_landscape::drawTunnelLandscape);
  void renderPlain(VLM_Surface& out, const uint32_t* texture, float t);

 private:
  // What a frame's phase t fixes for every landscape row: the wobble table
  // and the map offset of each row.
  void prepareRows(float t);
  void wrapAroundCentre(VLM_Surface& out) const;
  void wrapAroundCentrePlain(VLM_Surface& out) const;

  std::array<int8_t, 256> wobble_{};
  std::array<int32_t, 256> rowOffset_{};  // wobble + depth + scroll per landscape row
  // Stored column after column (column * 256 + row) so that the vertical
  // spans of the landscape are contiguous runs; the polar table holds
  // indices in the same layout.
  std::vector<uint32_t> work_;
  std::vector<uint8_t> height_;
  std::vector<int32_t> polar_;
  // The polar table in half the memory: the angles of columns 0 .. 254 are
  // 0 .. 255 and those of columns 255 .. 511 are 256 .. 511, so each half
  // keeps the low 16 bits of its entries. Empty if a table ever breaks
  // that rule (the wrap then reads polar_).
  std::vector<uint16_t> polarHalves_;
  std::vector<int32_t> depth_;
};
