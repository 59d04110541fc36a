#pragma once
// What seeking must know of a box call to replay earlier frames without
// drawing them all: whether the call changes state that outlives its frame,
// whether that state depends on pixels, and whether it certainly writes
// every pixel of its output without reading them. A box type missing from
// the table gets the safe answer: it keeps state made from pixels and never
// surely overwrites, so it is replayed in full on every frame.

#include <cstdint>
#include <initializer_list>

#include "script/VLM_Box.h"

class VLM_Surface;

struct ReplayTraits {
  // process changes something besides `out` that a later frame reads (its
  // own members, class-level state, the random generator): every call of
  // an earlier frame is replayed, through advanceState.
  bool keepsState = true;
  // That state depends on the pixels of the inputs or of `out`.
  bool stateFromPixels = true;
  // Function slots that must all be above 0.0 for the call to do anything
  // (one bit a slot); a call with one of them off neither reads nor writes.
  uint16_t switches = 0;
  // True only when the call will certainly write every pixel of `out`
  // without reading any of them first; nullptr when that is never certain.
  bool (*overwritesOutput)(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) =
      nullptr;
};

ReplayTraits replayTraitsOf(const VLM_Box& box);

// The bits of these slots.
constexpr uint16_t switchSlots(std::initializer_list<int> slots) {
  uint16_t bits = 0;
  for (const int slot : slots) bits = static_cast<uint16_t>(bits | (1u << slot));
  return bits;
}

// False when one of the call's switches is off (or missing).
bool switchedOn(const ReplayTraits& traits, const FunctionArgs& functions);
