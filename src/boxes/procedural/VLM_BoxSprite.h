#pragma once

#include "script/box_contract.h"

// Draws input 0 (the sprite) onto its output, centred at a position, zoomed
// and weighted, by one of the blit rules; or, in mode "vague", fills the
// output with input 0 warped by a rotating sine wave.
// Parameter: the mode word "put", "add", "sub", "inc" or "vague".
// Functions 0 and 1: centre x and y. Function 2: zoom ("vague": wave angle).
// Function 3: intensity, also a switch ("vague": wave strength).
// Function 4: switch.
class VLM_BoxSprite : public ContractedBox<VLM_BoxSprite> {
 public:
  static constexpr BoxContract kContract{.switches = {3, 4},
                                         .functions = {0, 1, 2},
                                         .inputs = {0},
                                         .functionRoles = "x, y, zoom, intensity, switch",
                                         .inputRoles = "sprite",
                                         .parameters = "MODE",
                                         .modeWords = {"put", "add", "sub", "inc", "vague"}};
  // The wave table is built once, the same whenever that happens.
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  enum Mode : int32_t { kPut = 0, kAdd = 1, kSub = 2, kInc = 3, kVague = 4, kUnset = -1 };

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  int32_t mode() const { return mode_; }

  // Rewrites every pixel of `out` from the 512 x 256 `source` (wrapping in
  // both directions), displaced by the wave; nothing is drawn from a source
  // of any other size.
  // The pixels are the wave warp kernel's (boxes/procedural/wave_warp/wave_warp.h).
  static void waveWarp(VLM_Surface& out, const VLM_Surface& source, float intensity, float angle);
  // The wave: 256 entries, built once.
  static const int8_t* waveTable();

 private:
  // A box whose mode word was rejected draws nothing.
  int32_t mode_ = kUnset;
};
