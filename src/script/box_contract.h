#pragma once
// What a box needs, declared once in the box as its kContract and read both
// by the opening of its process and by the checker: which function slots are
// switches, which functions and inputs it needs, the sizes of its output and
// of input 0, and its parameter words. A missing entry (the wiring line named
// fewer), a switch not above 0.0 or a surface of another size means the box
// does nothing in that call.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "script/VLM_Box.h"
#include "script/VLM_Fonction.h"
#include "raster/VLM_Surface.h"

// A set of argument slots, 0..9.
class Slots {
 public:
  constexpr Slots() = default;
  constexpr Slots(std::initializer_list<int> slots) {
    for (const int slot : slots) bits_ = static_cast<uint16_t>(bits_ | (1u << slot));
  }
  constexpr bool has(int slot) const { return (bits_ >> slot) & 1u; }
  constexpr bool empty() const { return bits_ == 0; }
  // How many leading entries a wiring line must name to fill every slot.
  constexpr int span() const {
    int n = 0;
    for (int slot = 0; slot < kMaxWiringArguments; ++slot) {
      if (has(slot)) n = slot + 1;
    }
    return n;
  }
  constexpr Slots operator|(Slots other) const { return Slots(static_cast<uint16_t>(bits_ | other.bits_)); }

 private:
  constexpr explicit Slots(uint16_t bits) : bits_(bits) {}
  uint16_t bits_ = 0;
};

// The surfaces a box draws on or reads. An empty rule takes any surface.
struct SurfaceRule {
  int32_t width = 0;  // exact size when width > 0
  int32_t height = 0;
  int32_t minWidth = 0;
  int32_t minHeight = 0;
  int64_t minPixels = 0;
  bool needsPixels = false;

  bool accepts(const VLM_Surface& surface) const {
    if (needsPixels && surface.pixels == nullptr) return false;
    if (width > 0 && !surface.hasSize(width, height)) return false;
    if (surface.width < minWidth || surface.height < minHeight) return false;
    return surface.pixelCount() >= minPixels;
  }
  constexpr bool any() const {
    return width == 0 && minWidth == 0 && minHeight == 0 && minPixels == 0 && !needsPixels;
  }
};

struct BoxContract {
  Slots switches{};  // function slots that must hold a value above 0.0
  Slots functions{};  // further function slots that must be named
  Slots inputs{};  // input slots that must be named and hold pixels
  SurfaceRule output{};
  SurfaceRule input0{};
  // What the slots mean, in slot order, and the parameter words, as the
  // guide and the checker name them.
  std::string_view functionRoles{};
  std::string_view inputRoles{};
  std::string_view parameters{};
  // The first parameter word, when it must be one of these.
  std::array<std::string_view, 5> modeWords{};
};

// What seeking in author mode must know of a box type to replay earlier
// frames without drawing them all, declared beside kContract as kReplay.
// The switches and the opening a call must pass come from the contract.
struct ReplayFacts {
  // process changes something besides `out` that a later frame reads (its
  // own members, class-level state, the random generator): every call of an
  // earlier frame is replayed, through advanceState.
  bool keepsState = true;
  // That state depends on the pixels of the inputs or of `out`.
  bool stateFromPixels = true;
  // A call that passes the contract's opening writes every pixel of `out`
  // (which has pixels) without reading any of them first.
  bool overwritesOutput = false;
};

// The base of every box type: the type's kContract and kReplay, reached
// through any of its boxes.
template <class Box>
class ContractedBox : public VLM_Box {
 public:
  const BoxContract* contract() const override { return &Box::kContract; }
  const ReplayFacts* replayFacts() const override { return &Box::kReplay; }
};

// True when every listed function slot is present and its value is > 0.0
// (a NaN switch is off).
inline bool switchesOn(const FunctionArgs& functions, Slots slots) {
  for (int slot = 0; slot < kMaxWiringArguments; ++slot) {
    if (slots.has(slot) && (functions[slot] == nullptr || !(functions[slot]->value() > 0.0f))) return false;
  }
  return true;
}

// True when every listed function slot is present.
inline bool hasFunctions(const FunctionArgs& functions, Slots slots) {
  for (int slot = 0; slot < kMaxWiringArguments; ++slot) {
    if (slots.has(slot) && functions[slot] == nullptr) return false;
  }
  return true;
}

// True when every listed input slot is present and has pixels.
inline bool hasInputs(const InputArgs& inputs, Slots slots) {
  for (int slot = 0; slot < kMaxWiringArguments; ++slot) {
    if (slots.has(slot) && (inputs[slot] == nullptr || inputs[slot]->pixels == nullptr)) return false;
  }
  return true;
}

// The opening of every process: true when the box has what it needs to draw.
inline bool contractMet(const BoxContract& contract, const VLM_Surface& out, const FunctionArgs& functions,
                        const InputArgs& inputs) {
  if (!switchesOn(functions, contract.switches) || !hasFunctions(functions, contract.functions) ||
      !hasInputs(inputs, contract.inputs)) {
    return false;
  }
  if (!contract.output.accepts(out)) return false;
  return contract.input0.any() || (inputs[0] != nullptr && contract.input0.accepts(*inputs[0]));
}

// Value of a function slot that is known to be present.
inline float valueOf(const FunctionArgs& functions, int slot) { return functions[slot]->value(); }
