#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/box_contract.h"

// A drifting view into a 64 x 64 x 64 cube of random palette colours that
// repeats in every direction. One ray per 4 x 4 block of pixels averages the
// 64 voxels it passes (a foggy, translucent look); the pixels in between are
// filled by halving.
// Function 0: animation phase (drives the camera). Function 1: switch.
// Output: 512 x 256, every pixel written.
class VLM_BoxVoxelEffect : public ContractedBox<VLM_BoxVoxelEffect> {
 public:
  static constexpr BoxContract kContract{.switches = {1},
                                         .functions = {0},
                                         .output = {.width = 512, .height = 256},
                                         .functionRoles = "phase, switch",
                                         .parameters = "PALETTE_FILE"};
  // The volume never changes after init.
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = true};

  static constexpr int32_t kSize = 64;
  static constexpr int32_t kVoxelCount = kSize * kSize * kSize;
  static constexpr int32_t kPaletteBytes = 768;

  VLM_BoxVoxelEffect();

  // Parameter text: the palette file (768 bytes of red, green, blue). Fills
  // the volume from the shared random generator, z, then y, then x.
  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // Voxel (x, y, z), each coordinate 0..63.
  uint32_t voxel(int32_t x, int32_t y, int32_t z) const { return volume_[(z * kSize + y) * kSize + x]; }
  uint32_t paletteEntry(int32_t index) const { return palette_[index]; }
  // Replaces every voxel by one colour.
  void fillVolume(uint32_t colour);

  // Per-channel average, halving by truncation, no carry between channels.
  static uint32_t halfway(uint32_t a, uint32_t b) { return (a & b) + (((a ^ b) & 0x00FEFEFEu) >> 1); }
  // The fill-in pass over a frame whose sample pixels (every fourth column
  // of every fourth row) are set: halving between samples, then the black
  // right columns and bottom rows. Works on a 512 x 256 frame.
  static void fillBetweenSamples(VLM_Surface& out);

 private:
  std::vector<uint32_t> volume_;
  std::array<uint32_t, 256> palette_{};
  int32_t size_ = kSize;
};
